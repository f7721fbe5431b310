#pragma once
// Waiting in the shell's tests: the UI thread's event loop keeps running
// (queued replies, events and hides are delivered) until a condition holds
// or a generous deadline passes. The deadline only bounds a failing test; no
// test asserts how fast anything happens.

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QEventLoop>

namespace qz::shelltest {

inline bool runEventsUntil(const std::function<bool()>& done,
                           std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the event loop for `span`, for checks that something did not happen.
inline void runEventsFor(std::chrono::milliseconds span) {
    runEventsUntil([] { return false; }, span);
}

}  // namespace qz::shelltest
