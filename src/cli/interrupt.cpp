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

// Runs on a thread the system creates for the event; the handler is posted to the event loop.
BOOL WINAPI on_console_event(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    QMetaObject::invokeMethod(interrupt_context, interrupt_handler, Qt::QueuedConnection);
    return TRUE;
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

} // namespace lc::cli
