#pragma once
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

// Plays the user on the next modal window (a chooser or a dialog) once it is up: call it
// just before the call that runs the window modally.
template <class Window>
void WhenModalIsUp(const std::function<void(Window&)>& act)
{
    QTimer::singleShot(0, [act] {
        Window* window = nullptr;
        if (QTest::qWaitFor([&] { return (window = qobject_cast<Window*>(QApplication::activeModalWidget())); }, 20000))
            act(*window);
    });
}
