#pragma once

#include "link/serial_link.h"

#include <QObject>

#include <memory>
#include <optional>

namespace lc::link {

class SerialPort;

// The serial link: the system's port, and one reader thread for each open port. The reader waits
// for the first byte after a quiet spell, then gathers what follows and hands the gathering to the
// owner's thread as one piece (one RX line), in order, every byte with the read that brought it.
// While a frame sent in the last ANSWER_MS may be answered, a gathering ends once the line has been
// quiet for SerialPort::QUIET_MS, so an answer reaches the owner that soon after its last byte;
// otherwise it lasts SerialPort::GATHER_MS, so a stream nobody asked for wakes the reader twice and
// the owner once every GATHER_MS.
class SerialComm final : public QObject, public SerialLink
{
    Q_OBJECT

public:
    // How long disconnect waits for the reader to leave before it lets it end on its own.
    static constexpr int READER_EXIT_MS = 1000;
    // How long after a frame its answer may come: the controller answers within milliseconds.
    static constexpr int ANSWER_MS = 100;

    explicit SerialComm(QObject *parent = nullptr);
    ~SerialComm() override;

    QList<PortEntry> list_ports() const override;
    ConnectResult connect(const QString &port, int baud) override;
    void disconnect() override;
    bool is_connected() const override;
    bool send(const QString &cmd) override;
    void set_recv_callback(RecvCallback callback) override;
    void set_failure_callback(FailureCallback callback) override;
    void set_handler_failure(FailureHandler on_failure) override { _handler_failure = on_failure; }
    std::optional<QString> failure() const override { return _failure; }
    bool reopen() override;
    void wait_written(int timeout_ms) override;

private:
    class Reader;

    void _take(const QByteArray &bytes);
    void _lost(const QString &reason);
    void _stop_reader();

    std::shared_ptr<SerialPort> _port; // absent while Closed, and once the port failed
    std::unique_ptr<Reader> _reader;
    bool _open = false;
    QString _name; // what the open port was opened as
    int _baud = 0;
    // Set when the port failed while open ("open without reader"): the window still shows the
    // connection, nothing more is read, and a send fails with the reason the system gave.
    std::optional<QString> _failure;
    RecvCallback recv_callback;
    FailureCallback _failure_callback;
    FailureHandler _handler_failure = report_failure_on_stderr;
};

} // namespace lc::link
