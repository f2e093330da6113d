#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <termios.h>

// A pseudo-terminal pair in raw mode: the tool opens slave_path() like a serial port, the test
// plays the device on the master side.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool ok() const { return _master >= 0; }
    QString slave_path() const { return _slave_path; }

    void write(const QByteArray &bytes) const;
    // Everything the tool wrote within the time, read until `until` bytes arrived or time ran out.
    QByteArray read(int timeout_ms, int until = -1) const;
    // The line settings the tool gave its end, read from this end.
    std::optional<termios> line_settings() const;
    // Closes the master: to the tool it looks like an unplugged adapter.
    void close_master();

private:
    int _master = -1;
    QString _slave_path;
};
