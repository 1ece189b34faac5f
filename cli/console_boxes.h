#pragma once
#include "platform/message_box.h"

// Message boxes of tonvera-cli: texts go to standard error. The only question asked is
// the batch's "Do You Want to Cancel?", and the user asked for it by pressing Ctrl+C.
class ConsoleBoxes final : public MessageBoxes {
public:
    int Show(const std::string& text, const std::string& caption, unsigned flags) override;
};
