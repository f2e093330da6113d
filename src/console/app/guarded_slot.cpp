/*
 * Sorts whatever exception a handler let out: an ExitRequest becomes the event loop's exit status,
 * and the rest become a report.
 */
#include "console/app/guarded_slot.h"

#include "console/app/crash_report.h"
#include "console/app/exit_request.h"

#include <QCoreApplication>

#include <exception>

namespace lc::console {

void report_current_handler_failure() noexcept
{
    try {
        // Rethrows the exception the caller's catch block holds; with none active this calls
        // std::terminate.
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
