#pragma once

#include <QObject>

#include <functional>

namespace lc::cli {

// Calls `handler` from the event loop of `context`'s thread when the user interrupts the program
// (Ctrl-C; on POSIX also SIGTERM, on Windows also Ctrl-Break and closing the console), so it can end
// with its own status after tidying up. Set once.
void call_on_interrupt(QObject *context, std::function<void()> handler);

#ifdef Q_OS_WIN
// The console-event handler, public for its test. Posts the handler for Ctrl-C, Ctrl-Break and the
// closing of the console and says whether the event was taken. For the closing it does not return:
// Windows ends the process as soon as it does, so it waits for the program to end itself.
bool _on_console_event(unsigned long event);
#endif

} // namespace lc::cli
