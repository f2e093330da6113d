// The program as it ships, plus actions a test asks for through LIGHT_CONTROLLER_TEST_ACTION, so
// start-up and shut-down paths can be exercised by running a real process. Boxes go to standard
// error.
//   build     fail while the window is being built
//   exit:N    an exit request from a handler once the window is up
//   handler   a failing handler, then a normal end
//   close:MS  close the window after MS milliseconds
//   qt-texts  print the texts of Qt's own file dialog and buttons, then end
#include "console/app/console_main.h"
#include "console/app/exit_request.h"
#include "console/app/guarded_slot.h"
#include "console/app/light_controller_app.h"
#include "stderr_dialogs.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include <stdexcept>

using namespace lc::console;

// What the operator reads in Qt's own dialogs: the file dialog's captions, its overwrite question
// and the standard buttons of every box.
static void print_qt_texts()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    for (const char *label : {"lookInLabel", "fileNameLabel"})
        texts << dialog.findChild<QLabel *>(QLatin1String(label))->text();
    texts << QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
    const QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    for (QAbstractButton *button : buttons.buttons())
        texts << button->text();
    // One line: the question's own line break is written as "\n".
    const QString line = texts.join(QLatin1Char('|')).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::fprintf(stderr, "[qt-texts] %s\n", qUtf8Printable(line));
}

static void run_requested_action(LightControllerApp &window)
{
    const QString action = qEnvironmentVariable("LIGHT_CONTROLLER_TEST_ACTION");
    if (action.startsWith(QLatin1String("close:")))
        QTimer::singleShot(action.mid(6).toInt(), &window, &QWidget::close);
    if (action == QLatin1String("qt-texts")) {
        print_qt_texts();
        throw ExitRequest{0};
    }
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
