/*
 * Appends received pieces to a file as lines of text. Until opening succeeds, recording does
 * nothing, so a caller without a log path can record regardless. Frames go in unchanged; other
 * bytes are escaped first, so a CR or LF among them cannot break the line.
 */
#include "light_controller_sim/frame_log.h"

namespace lc::sim {

bool FrameLog::open(const QString &path, QString *error)
{
    _file.setFileName(path);
    if (_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return true;
    *error = _file.errorString();
    return false;
}

void FrameLog::record(const ScannedPiece &piece)
{
    if (!_file.isOpen())
        return;
    const QByteArray line =
        piece.kind == ScannedPiece::Kind::Frame ? piece.bytes : "unparsed " + escaped(piece.bytes);
    _file.write(line + '\n');
}

QByteArray FrameLog::escaped(QByteArrayView bytes)
{
    QByteArray text;
    for (const char byte : bytes) {
        switch (byte) {
        case '\\':
            text += "\\\\";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            // Where char is signed, bytes from 0x80 up are negative and fail this test; the
            // unsigned cast then turns 0xFF into FF.
            if (byte >= 0x20 && byte < 0x7F)
                text += byte;
            else
                text +=
                    "\\x" +
                    QByteArray::number(static_cast<unsigned char>(byte), 16).toUpper().rightJustified(2, '0');
        }
    }
    return text;
}

} // namespace lc::sim
