/*
 * Hands an exception that escapes an event handler to report_current_handler_failure instead of
 * letting it unwind through Qt's event loop, except an ExitRequest thrown while the thread runs no
 * loop.
 */
#include "console/console_application.h"

#include "console/exit_request.h"
#include "console/guarded_slot.h"
#include "console/qt_translations.h"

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
    // Reached only after a caught exception: the sender is told the event was not handled.
    return false;
}

} // namespace lc::console
