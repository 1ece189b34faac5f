/*
 * Checks that QtMessageBoxes maps Win32 style flags to a QMessageBox and shows it on the UI
 * thread, whichever thread asks. AnswerWhenShown starts a polling timer first, since a box blocks
 * in its own event loop; the timer then checks and answers the box from inside that loop. Boxes
 * with just an OK button return to a worker at once, while Yes/No boxes make it wait for the
 * answer.
 */
#include "ui_test_support.h"

#include "platform/ticks.h"
#include "ui/qt_message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct BoxCase {
    unsigned flags;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press; // NoButton: press Escape
    int answer;
};

// Checks and answers the modal box from inside its own event loop, once it is up.
void AnswerWhenShown(const BoxCase& c, QThread** shownOn)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    // Capturing by value copies the case itself, although c is a reference, so the timer does not
    // depend on the caller's object. The pointer shownOn is copied too, so its target must outlive
    // the box.
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The timer stops before the box is answered, so no later tick can answer a second time.
        poll->stop();
        poll->deleteLater();
        *shownOn = box->thread();
        EXPECT_EQ(box->text(), "Fail to Save!");
        EXPECT_EQ(box->windowTitle(), "Tonvera");
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->standardButtons(), c.buttons);
        if (c.press == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(c.press)->click();
    });
    poll->start();
}

TEST(QtMessageBoxes, AWorkersBoxIsShownOnTheUiThreadWithTheFlagsMappedAndOnlyAQuestionWaits)
{
    const BoxCase cases[] = {
        {MB_OK, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, IDOK},
        {MB_OK | MB_ICONERROR, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, IDOK},
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Information, QMessageBox::Ok, QMessageBox::NoButton, IDOK},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, IDYES},
        {MB_YESNO | MB_ICONWARNING, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, IDNO},
        {MB_YESNO, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, IDNO},
    };
    QtMessageBoxes boxes;
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.flags);
        // Zero stands for "no answer yet"; IDOK, IDYES and IDNO are all non-zero.
        std::atomic<int> answer{0};
        QThread* shownOn = nullptr;
        AnswerWhenShown(c, &shownOn);
        std::thread worker([&] { answer = boxes.Show("Fail to Save!", "Tonvera", c.flags); });
        if (c.answer == IDOK) {
            // Nothing pumps the UI thread yet: a worker's OK box must not wait for it.
            const uint32_t start = GetTickCount();
            while (answer.load() == 0 && GetTickCount() - start < 5000)
                Sleep(5);
            EXPECT_EQ(answer.load(), IDOK) << "the worker waited for the UI thread";
        }
        // Pumping is what lets the box appear. A question gets its answer here; for an OK box the
        // answer is already in and the wait is for shownOn.
        EXPECT_TRUE(PumpUntil([&] { return answer.load() != 0 && shownOn != nullptr; }));
        worker.join();
        EXPECT_EQ(shownOn, QThread::currentThread());
        EXPECT_EQ(answer.load(), c.answer);
    }
}

TEST(QtMessageBoxes, ABoxOfTheUiThreadItselfIsShownThereAtOnce)
{
    QtMessageBoxes boxes;
    const BoxCase yes{MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::Yes, IDYES};
    QThread* shownOn = nullptr;
    AnswerWhenShown(yes, &shownOn);
    // Show runs the box's modal loop on this thread, and the poll timer fires inside it, so no
    // pumping is needed.
    EXPECT_EQ(boxes.Show("Fail to Save!", "Tonvera", yes.flags), IDYES);
    EXPECT_EQ(shownOn, QThread::currentThread());
}

} // namespace
