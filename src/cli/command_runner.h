#pragma once

#include "cli/cli_output.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "link/controller_link.h"
#include "link/frame_exchange.h"
#include "link/parameter_transfer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace lc::cli {

// Runs one invocation against the controller on its port, driven by the event loop: connects, sends
// and waits frame by frame, prints the results, and reports the exit status once as `finished`.
class CommandRunner : public QObject
{
    Q_OBJECT

public:
    CommandRunner(Invocation invocation, std::unique_ptr<link::SerialLink> comm, QObject *parent = nullptr);

    // The command starts from the event loop.
    void start();
    // Ctrl-C: ends a running monitor with success.
    void interrupt();

signals:
    void finished(int status);

private:
    // What the commands run, named in the command table.
    friend const QList<Verb> &verbs();
    void list_ports();
    void get();
    void set();
    void send_raw();
    void dump();
    void apply();
    void monitor();
    void probe();

    // A result as lines and as one JSON object.
    struct Printed
    {
        QStringList lines;
        Json object;
    };
    using ReadDone = std::function<void(const link::ReadReport &)>;

    void run();
    void get_one();
    void get_all();
    void report_set();
    void refuse_file(const QList<link::Problem> &problems);
    void on_written(const link::WriteReport &report);
    void monitor_sample();
    void probe_one();
    void probe_next(QStringList ports, bool any_answered);

    // Opens the port named on the command line; a failure is reported and ends the program.
    bool open_port();
    // Reads every parameter and continues with `then` when everything answered; otherwise the
    // program ends with the status that says why.
    void read_everything(ReadDone then);
    void on_read(const link::ReadReport &report);
    // The status of an exchange that was not answered, with its reason reported.
    ExitStatus failed_exchange(const QString &frame, const link::FrameExchange::Result &result);
    // The status of a transfer, its reasons reported: a lost port, then error replies, then silent
    // frames.
    ExitStatus transfer_status(const std::optional<QString> &failure, const QStringList &silent,
                               const QList<link::ErrorReply> &refused);
    // The channels the invocation names for a parameter; -1 alone for a whole-controller value.
    QList<int> channels_of(const CliParameter &parameter) const;
    Printed values_of(const CliParameter &parameter);
    void finish(ExitStatus status);

    Invocation _invocation;
    CliOutput _out;
    link::ControllerLink _link;
    link::ParameterTransfer _transfer;
    link::FrameExchange _exchange;
    ReadDone _after_read;
    QTimer _next_sample;
    QElapsedTimer _sample_clock;
    bool _finished = false;
};

} // namespace lc::cli
