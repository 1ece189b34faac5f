#pragma once
#include <string>

// Message-box flags and answers, with the values of the classic API.
enum : unsigned {
    MB_OK = 0x0,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows message boxes for any thread: the desktop program marshals them to its UI
// thread, the command-line tool prints them, tests record them.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual int Show(const std::string& text, const std::string& caption, unsigned flags) = 0;
};

// Installs the service (nullptr restores the default, which prints to standard error and
// answers OK, or No to a question).
void SetMessageBoxes(MessageBoxes* service);

int ShowMessageBox(const std::string& text, unsigned flags, const std::string& caption = "Tonvera");
