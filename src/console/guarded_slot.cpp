/*
 * Sorts the exception being handled: an ExitRequest ends the event loop with its status, and
 * anything else is reported as a handler failure.
 */
#include "console/guarded_slot.h"

#include "console/crash_report.h"
#include "console/exit_request.h"

#include <QCoreApplication>

#include <exception>

namespace lc::console {

void report_current_handler_failure() noexcept
{
    try {
        // Must be reached from inside a catch block: a bare throw with no active exception
        // terminates the program.
        throw;
    } catch (const ExitRequest &request) {
        QCoreApplication::exit(request.status);
    } catch (const std::exception &failure) {
        report_handler_failure(failure_line(failure));
    } catch (...) {
        report_handler_failure(
            QStringLiteral("UnknownError: a handler failed with a non-standard exception"));
    }
}

} // namespace lc::console
