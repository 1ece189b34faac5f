#pragma once
#include "platform/message_box.h"

// The desktop program's message boxes: a modal QMessageBox on the UI thread. A worker's
// call is carried over to the UI thread and waits there for the user's answer, as the
// classic call blocks its caller.
class QtMessageBoxes final : public MessageBoxes {
public:
    int Show(const std::string& text, const std::string& caption, unsigned flags) override;
};
