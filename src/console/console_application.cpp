#include "console/console_application.h"

#include "console/crash_report.h"
#include "console/exit_request.h"

#include <QThread>

namespace lc::console {

ConsoleApplication::ConsoleApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ConsoleApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ExitRequest &request) {
        if (QThread::currentThread()->loopLevel() == 0)
            throw; // not inside the event loop yet: main takes it
        QCoreApplication::exit(request.status);
    } catch (const std::exception &failure) {
        report_handler_failure(failure_line(failure));
    } catch (...) {
        report_handler_failure(
            QStringLiteral("UnknownError: a handler failed with a non-standard exception"));
    }
    return false;
}

} // namespace lc::console
