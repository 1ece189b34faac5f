#include "ui/qt_message_boxes.h"

#include "ui/window_message.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace {

constexpr unsigned kButtonMask = 0x0F;
constexpr unsigned kIconMask = 0xF0;

QMessageBox::Icon IconFor(unsigned flags)
{
    switch (flags & kIconMask) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

bool AsksYesNo(unsigned flags)
{
    return (flags & kButtonMask) == MB_YESNO;
}

// The box never reports Yes unless Yes was pressed: closing it any other way is No.
int ShowOnThisThread(const std::string& text, const std::string& caption, unsigned flags)
{
    QMessageBox box(IconFor(flags), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    if (!AsksYesNo(flags)) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return IDOK;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
}

} // namespace

int QtMessageBoxes::Show(const std::string& text, const std::string& caption, unsigned flags)
{
    // A box that only tells something is queued for the window thread: a worker never
    // waits on that thread for an OK. A question has to wait for its answer.
    QObject* app = QCoreApplication::instance();
    if (!AsksYesNo(flags) && app && app->thread() != QThread::currentThread()) {
        QMetaObject::invokeMethod(
            app, [text, caption, flags] { ShowOnThisThread(text, caption, flags); }, Qt::QueuedConnection);
        return IDOK;
    }
    int answer = AsksYesNo(flags) ? IDNO : IDOK;
    RunOnObjectThread(QCoreApplication::instance(), [&] { answer = ShowOnThisThread(text, caption, flags); });
    return answer;
}
