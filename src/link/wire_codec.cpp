/*
 * Stateless conversions between serial bytes and QString that keep lengths one to one: decode_rx
 * accepts any byte, while encode_tx throws rather than return a shortened or altered command.
 */
#include "link/wire_codec.h"

namespace lc::link {

QString decode_rx(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        // Where plain char is signed, bytes from 0x80 up are negative and would pass the < 0x80
        // test without this cast.
        const auto code = static_cast<unsigned char>(byte);
        *out++ = code < 0x80 ? QChar(code) : QChar(QChar::ReplacementCharacter);
    }
    return text;
}

QByteArray encode_tx(const QString &command)
{
    QByteArray bytes;
    bytes.reserve(command.size());
    for (qsizetype i = 0; i < command.size(); ++i) {
        const char16_t code = command.at(i).unicode();
        // The position counts UTF-16 units from 0, so a character beyond U+FFFF is reported as its
        // high surrogate.
        if (code > 0x7F) {
            throw SendError(
                "command holds a character outside ASCII (U+" +
                QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')).toStdString() +
                " at position " + std::to_string(i) + ")");
        }
        bytes.append(static_cast<char>(code));
    }
    return bytes;
}

static bool is_wire_space(QChar c)
{
    const char16_t code = c.unicode();
    return code == u' ' || (code >= 0x09 && code <= 0x0D) || (code >= 0x1C && code <= 0x1F);
}

QString strip_wire_space(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && is_wire_space(text.at(begin)))
        ++begin;
    while (end > begin && is_wire_space(text.at(end - 1)))
        --end;
    // For text of white space alone, begin has reached end and the result is empty.
    return text.mid(begin, end - begin);
}

} // namespace lc::link
