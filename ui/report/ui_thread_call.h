#pragma once
#include "ui/window_message.h"

#include <QObject>
#include <type_traits>

// Runs call on the object's thread and waits for its result, as a window message sent to
// a window of another thread would: a worker filling the list never touches the widget
// itself. On the object's own thread the call runs at once. When the object's thread
// cannot run it, the result is a value-initialised R (false, 0, null).
template <class F>
auto CallOnObjectThread(const QObject* object, F&& call) -> decltype(call())
{
    using R = decltype(call());
    // The wait happens here; the object itself is used only on its own thread.
    QObject* receiver = const_cast<QObject*>(object);
    if constexpr (std::is_void_v<R>) {
        RunOnObjectThread(receiver, [&] { call(); });
    } else {
        R result{};
        RunOnObjectThread(receiver, [&] { result = call(); });
        return result;
    }
}
