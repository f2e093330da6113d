#pragma once

#include "link/serial_link.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace lc::link {

// One open serial port of the system: raw 8N1 at the chosen baud, no flow control, opened so that
// no other program shares it. The link's reader thread waits in read() while the owner's thread
// writes; wake() ends a wait from any thread. One implementation per system, each in a file of its
// own, so the rest of the link never sees the system's calls.
class SerialPort
{
public:
    // How what arrives is gathered into one piece for the owner: until the line has been quiet
    // this long, or at most this long after the first byte.
    static constexpr int QUIET_MS = 2;
    static constexpr int GATHER_MS = 10;

    struct Read
    {
        QByteArray bytes;               // empty when the wait ended with nothing
        std::optional<QString> failure; // the port stopped working: the system's reason
    };

    // The ports the system has, in its order.
    static QList<PortEntry> available();
    // The open port, or the system's reason why it cannot be opened.
    static std::unique_ptr<SerialPort> open(const QString &name, int baud, QString &error);

    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // What has arrived, as soon as anything has, waiting at most `timeout_ms` (-1: until something
    // comes, the port fails or wake() is called).
    Read read(int timeout_ms);
    // Ends a read() that waits, or the next one, with nothing.
    void wake();
    // Waits this long, or until wake(); what arrives meanwhile stays for the next read().
    void pause(int ms);
    // Hands every byte to the system; nothing, or the system's reason.
    std::optional<QString> write(const QByteArray &bytes);
    // Waits, at most this long, until what was written has left.
    void wait_written(int timeout_ms);

private:
    struct System;
    explicit SerialPort(std::unique_ptr<System> system);
    std::unique_ptr<System> _system;
};

} // namespace lc::link
