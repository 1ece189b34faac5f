#pragma once
#include "platform/message_box.h"

// The desktop program's message boxes: a modal QMessageBox on the UI thread. A worker's
// OK box is queued for the UI thread and Show returns IDOK at once; a worker's question
// is carried over and waits for the user's answer.
class QtMessageBoxes final : public MessageBoxes {
public:
    int Show(const std::string& text, const std::string& caption, unsigned flags) override;
};
