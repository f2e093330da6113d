// light_controller_cli: the controller from scripts and production lines, without a window.

#include "cli/cli_texts.h"
#include "cli/command_line.h"
#include "cli/command_runner.h"
#include "cli/exit_status.h"
#include "cli/guarded.h"
#include "cli/interrupt.h"
#include "link/serial_comm.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace lc::cli;

namespace {

// Writes by byte count and flushes at once, so the text is out before the caller goes on to return
// a status.
void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int run(const Invocation &invocation)
{
    CommandRunner runner(invocation, std::make_unique<lc::link::SerialComm>());
    QObject::connect(&runner, &CommandRunner::finished, qApp,
                     [](int status) { QCoreApplication::exit(status); });
    // Other verbs install no handler, so Ctrl-C keeps its default effect on them.
    if (invocation.verb->until_interrupted)
        call_on_interrupt(&runner, guarded([&runner] { runner.interrupt(); }));
    // The command itself starts from the event loop, which matters because
    // QCoreApplication::exit() does nothing before exec() is running. The status given to exit()
    // is what exec() returns.
    runner.start();
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // Every text is written as UTF-8; the console shows it as such only when told so.
    SetConsoleOutputCP(CP_UTF8);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("light_controller_cli"));
    // The first argument is the program's own name, so it is left out.
    const CommandLine line = parse_command_line(QCoreApplication::arguments().mid(1));
    // Help is tested before the invocation, so asking for it counts as success and goes to
    // standard output, while a usage error goes to standard error.
    if (!line.help.isEmpty()) {
        print(stdout, line.help);
        return int(ExitStatus::Ok);
    }
    if (!line.invocation) {
        print(stderr, line.error + texts::SEE_HELP + u'\n');
        return int(ExitStatus::Usage);
    }
    // Covers what is thrown outside the guarded handlers, such as while the runner is being built.
    try {
        return run(*line.invocation);
    } catch (const std::exception &failure) {
        print(stderr, texts::INTERNAL_ERROR.arg(QString::fromUtf8(failure.what())) + u'\n');
        return int(ExitStatus::Failure);
    }
}
