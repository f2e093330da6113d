#pragma once

#include <QApplication>

namespace lc::console {

// Keeps a failing handler from ending the program: its failure goes to standard error and the
// event loop goes on. An ExitRequest ends the event loop with its status instead.
class ConsoleApplication : public QApplication
{
    Q_OBJECT

public:
    ConsoleApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace lc::console
