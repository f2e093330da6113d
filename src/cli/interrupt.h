#pragma once

#include <QObject>

#include <functional>

namespace lc::cli {

// Calls `handler` from the event loop of `context`'s thread when the user interrupts the program
// (Ctrl-C; on POSIX also SIGTERM, on Windows also Ctrl-Break and closing the console), so it can end
// with its own status after tidying up. Set once.
void call_on_interrupt(QObject *context, std::function<void()> handler);

} // namespace lc::cli
