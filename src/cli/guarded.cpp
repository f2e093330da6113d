/*
 * Turns the exception being handled into one line on standard error and ends the event loop with
 * the Failure status.
 */
#include "cli/guarded.h"

#include "cli/cli_texts.h"
#include "cli/exit_status.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace lc::cli {

void report_failure_and_quit() noexcept
{
    QString what = QStringLiteral("unknown exception");
    try {
        // Rethrows the current exception to learn its type; with none, the program would
        // terminate.
        throw;
    } catch (const std::exception &failure) {
        what = QString::fromUtf8(failure.what());
    } catch (...) {
    }
    std::fprintf(stderr, "%s\n", texts::INTERNAL_ERROR.arg(what).toUtf8().constData());
    QCoreApplication::exit(int(ExitStatus::Failure));
}

} // namespace lc::cli
