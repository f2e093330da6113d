#pragma once

#include <QString>

#include <exception>

namespace lc::console {

class Dialogs;

// "Type: message" for an exception, with the type's readable name where the compiler gives one.
QString failure_line(const std::exception &failure);
// The chain of calls at this point as far as the platform supplies one, then the failure line.
QString failure_report(const QString &failure_line);

// The report's last line that is not blank: what the crash box shows.
QString report_headline(const QString &report);

QString crash_log_path();
// Writes the report as UTF-8 without a byte-order mark. A file or link already standing under the
// name in the shared temporary folder is removed, never followed, and the new file is readable by
// its owner only. False when it cannot be written.
bool write_crash_log(const QString &path, const QString &report);

// Writes the crash log and shows the crash box; the report goes to standard error when the box
// cannot be shown. Never throws.
void _report_fatal(const QString &report, Dialogs *dialogs, bool box_possible);

// A failure inside a handler: reported on standard error, and the event loop goes on.
void report_handler_failure(const QString &failure_line);

} // namespace lc::console
