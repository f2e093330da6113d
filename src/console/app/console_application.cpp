/*
 * Wraps Qt's event delivery so that an exception leaving a handler is passed to
 * report_current_handler_failure instead of unwinding through the event loop.
 */
#include "console/app/console_application.h"

#include "console/app/exit_request.h"
#include "console/app/guarded_slot.h"
#include "console/app/qt_translations.h"

#include <QThread>

namespace lc::console {

ConsoleApplication::ConsoleApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    install_qt_translations(*this);
}

bool ConsoleApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ExitRequest &) {
        if (QThread::currentThread()->loopLevel() == 0)
            throw; // not inside the event loop yet: main takes it
        report_current_handler_failure();
    } catch (...) {
        report_current_handler_failure();
    }
    // Reached only after a caught failure: the event is returned as not handled.
    return false;
}

} // namespace lc::console
