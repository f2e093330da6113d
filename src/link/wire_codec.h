#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Text on the serial wire is one byte per character: ASCII only on the way out, and every byte
// above 0x7F becomes U+FFFD on the way in.
namespace lc::link {

// Raised when a command cannot be written: a character outside ASCII, or a port that fails.
class SendError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QString decode_rx(const QByteArray &bytes);
// Throws SendError naming the first character that is not ASCII.
QByteArray encode_tx(const QString &command);

// A received piece without leading and trailing white space (space, TAB, LF, VT, FF, CR and
// 0x1C-0x1F), as its RX log line shows it.
QString strip_wire_space(const QString &text);

} // namespace lc::link
