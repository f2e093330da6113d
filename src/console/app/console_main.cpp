#include "console/app/console_main.h"

#include "common/version.h"
#include "console/app/console_application.h"
#include "console/app/crash_report.h"
#include "console/app/exit_request.h"
#include "console/app/guarded_slot.h"
#include "console/app/light_controller_app.h"
#include "console/app/message_box_dialogs.h"
#include "console/app/serial_module_loader.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace lc::console {

namespace {

QtMessageHandler default_handler = nullptr;

// Without a display Qt ends the process in its platform set-up with an abort and a core dump;
// the operator gets the crash report on standard error and a normal end instead.
void report_fatal_at_start(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        default_handler(type, context, message);
        return;
    }
    _report_fatal(failure_report(QStringLiteral("QtFatalError: ") + message), nullptr, false);
    std::_Exit(0);
}

// Demo and scripted use: connect to the named port as soon as the window is up.
void connect_on_start(LightControllerApp *window)
{
    const QString port = qEnvironmentVariable("LIGHT_CONTROLLER_CONNECT");
    if (!port.isEmpty())
        QTimer::singleShot(0, window, guarded([window, port] { window->connect_port(port); }));
}

[[noreturn]] void end_process(int status)
{
    // Ends at once: neither an open port nor a notice fetch still under way is waited for.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

bool asks_version(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0)
            return true;
    }
    return false;
}

void print_version()
{
#ifdef Q_OS_WIN
    // A window program has no console of its own: without redirection its output goes nowhere unless
    // it joins the console it was started from.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN &&
        AttachConsole(ATTACH_PARENT_PROCESS))
        std::freopen("CONOUT$", "w", stdout);
#endif
    std::printf("light_controller_gui %s\n", common::VERSION);
}

} // namespace

void run_console(int argc, char **argv, const StartHooks &hooks)
{
    // Answered before Qt's application is built, so it needs no display.
    if (asks_version(argc, argv)) {
        print_version();
        end_process(0);
    }
    default_handler = qInstallMessageHandler(report_fatal_at_start);
    ConsoleApplication app(argc, argv);
    qInstallMessageHandler(default_handler);

    const std::unique_ptr<Dialogs> dialogs =
        hooks.make_dialogs ? hooks.make_dialogs() : std::make_unique<MessageBoxDialogs>();
    const SerialModule module = load_serial_module(serial_module_path());
    if (!module.create) {
        dialogs->error(nullptr, missing_dependency_title(), missing_dependency_text(module.error));
        end_process(2);
    }

    int status = 0;
    std::unique_ptr<LightControllerApp> window; // outlives a crash box, as the window should
    try {
        window = std::make_unique<LightControllerApp>(std::unique_ptr<link::SerialLink>(module.create()),
                                                      *dialogs);
        if (hooks.window_built)
            hooks.window_built(*window);
        window->show();
        connect_on_start(window.get());
        status = app.exec();
        window->finish_saving();
    } catch (const ExitRequest &request) {
        status = request.status;
    } catch (const std::exception &failure) {
        _report_fatal(failure_report(failure_line(failure)), dialogs.get(), true);
    } catch (...) {
        _report_fatal(failure_report(QStringLiteral("UnknownError: non-standard exception")), dialogs.get(),
                      true);
    }
    end_process(status);
}

} // namespace lc::console
