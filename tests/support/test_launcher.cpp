// The program as it ships, plus actions a test asks for through LIGHT_CONTROLLER_TEST_ACTION, so
// start-up and shut-down paths can be exercised by running a real process. Boxes go to standard
// error.
//   build     fail while the window is being built
//   exit:N    an exit request from a handler once the window is up
//   handler   a failing handler, then a normal end
//   close:MS  close the window after MS milliseconds
#include "console/console_main.h"
#include "console/exit_request.h"
#include "console/guarded_slot.h"
#include "console/light_controller_app.h"
#include "stderr_dialogs.h"

#include <QCoreApplication>
#include <QTimer>

#include <stdexcept>

using namespace lc::console;

static void run_requested_action(LightControllerApp &window)
{
    const QString action = qEnvironmentVariable("LIGHT_CONTROLLER_TEST_ACTION");
    if (action.startsWith(QLatin1String("close:")))
        QTimer::singleShot(action.mid(6).toInt(), &window, &QWidget::close);
    if (action == QLatin1String("build"))
        throw std::runtime_error("injected failure while building the window");
    if (action.startsWith(QLatin1String("exit:"))) {
        const int status = action.mid(5).toInt();
        QTimer::singleShot(0, &window, guarded([status] { throw ExitRequest{status}; }));
    }
    if (action == QLatin1String("handler")) {
        QTimer::singleShot(0, &window,
                           guarded([] { throw std::runtime_error("injected failure in a handler"); }));
        QTimer::singleShot(0, &window, [] { QCoreApplication::exit(0); });
    }
}

int main(int argc, char **argv)
{
    run_console(argc, argv, {[] { return std::make_unique<StderrDialogs>(); }, run_requested_action});
}
