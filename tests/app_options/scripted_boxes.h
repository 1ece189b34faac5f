#pragma once
#include "platform/message_box.h"

#include <string>
#include <vector>

// Records message boxes instead of showing them and answers a question with a set answer.
class ScriptedBoxes final : public MessageBoxes {
public:
    explicit ScriptedBoxes(int answer = IDYES) : m_answer(answer) { SetMessageBoxes(this); }
    ~ScriptedBoxes() override { SetMessageBoxes(nullptr); }
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    int Show(const std::string& text, const std::string&, unsigned flags) override
    {
        texts.push_back(text);
        this->flags.push_back(flags);
        return (flags & MB_YESNO) == MB_YESNO ? m_answer : IDOK;
    }

    std::vector<std::string> texts;
    std::vector<unsigned> flags;

private:
    int m_answer;
};
