#pragma once

#include "link/serial_link.h"

#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>

#include <optional>

namespace lc::link {

// Serial link over QSerialPort on the GUI thread. The first byte after a quiet spell wakes the
// window; from then on what arrives is read every GATHER_MS and handed to the callback as one piece
// (one RX line) until a read finds nothing new. Where the platform gives the port a read notifier,
// it rests meanwhile: a stream of bytes wakes the window once per gathering instead of once for
// every few bytes, and an answer is read within twice GATHER_MS of its last byte.
class SerialComm final : public QObject, public SerialLink
{
    Q_OBJECT

public:
    static constexpr int GATHER_MS = 10;

    explicit SerialComm(QObject *parent = nullptr);
    ~SerialComm() override;

    QStringList list_ports() const override;
    ConnectResult connect(const QString &port, int baud) override;
    void disconnect() override;
    bool is_connected() const override;
    bool send(const QString &cmd) override;
    void set_recv_callback(RecvCallback callback) override;
    void set_failure_callback(FailureCallback callback) override;
    void set_handler_failure(FailureHandler on_failure) override { _handler_failure = on_failure; }
    std::optional<QString> failure() const override { return _failure; }
    void wait_written(int timeout_ms) override;

private:
    void _start_gathering();
    void _on_gathered();
    void _on_error(QSerialPort::SerialPortError error);

    QSerialPort *ser = nullptr;               // absent while Closed
    QTimer _gather;                           // runs from the first byte until a read finds none
    QPointer<QSocketNotifier> _read_notifier; // the port's, where it has one
    // Set when the port failed while open ("open without reader"): the window still shows the
    // connection, nothing more is read, and a send fails with the reason the port gave at that
    // moment: its error text and code.
    std::optional<QString> _failure;
    RecvCallback recv_callback;
    FailureCallback _failure_callback;
    FailureHandler _handler_failure = report_failure_on_stderr;
};

} // namespace lc::link
