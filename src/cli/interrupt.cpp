#include "cli/interrupt.h"

#include <QMetaObject>
#include <QPointer>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lc::cli {

namespace {

QPointer<QObject> interrupt_context;
std::function<void()> interrupt_handler;

#ifdef Q_OS_WIN

// Runs on a thread the system creates for the event.
BOOL WINAPI on_console_event(DWORD event)
{
    return _on_console_event(event) ? TRUE : FALSE;
}

void watch_interrupts()
{
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

#else

int interrupt_pipe[2] = {-1, -1};

// Only writing to a pipe is safe in a signal handler; the event loop reads it and calls the handler.
extern "C" void on_signal(int)
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(interrupt_pipe[1], &byte, 1);
}

void watch_interrupts()
{
    if (::pipe(interrupt_pipe) != 0)
        return;
    for (const int end : interrupt_pipe)
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    ::fcntl(interrupt_pipe[1], F_SETFL, O_NONBLOCK);
    auto *notifier = new QSocketNotifier(interrupt_pipe[0], QSocketNotifier::Read, interrupt_context);
    QObject::connect(notifier, &QSocketNotifier::activated, interrupt_context, [] {
        try {
            interrupt_handler();
        } catch (...) {
            // The handler is guarded by its owner; nothing may unwind into Qt here either.
        }
    });
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM})
        ::sigaction(signal, &action, nullptr);
}

#endif

} // namespace

void call_on_interrupt(QObject *context, std::function<void()> handler)
{
    interrupt_context = context;
    interrupt_handler = std::move(handler);
    watch_interrupts();
}

#ifdef Q_OS_WIN

bool _on_console_event(unsigned long event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return false;
    const bool posted = QMetaObject::invokeMethod(
        interrupt_context,
        [] {
            try {
                interrupt_handler();
            } catch (...) {
                // The handler is guarded by its owner; nothing may unwind into Qt here either.
            }
        },
        Qt::QueuedConnection);
    // Windows ends the process once this returns from a close (and at the latest some seconds after
    // the event), which would cut the handler off before it ran. Waiting here lets the program tidy
    // up and end itself with its own status; the end of the process ends this thread too.
    if (event == CTRL_CLOSE_EVENT && posted)
        Sleep(INFINITE);
    return true;
}

#endif

} // namespace lc::cli
