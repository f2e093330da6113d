#include "light_controller_sim/frame_scanner.h"

namespace lc::sim {

namespace {

// The longest frame the controller accepts is "S", a function code, four eight-digit groups and
// "#" (39 bytes); anything much longer is line noise, and keeping it would let the buffer grow.
constexpr qsizetype MAX_FRAME = 64;

bool is_body_byte(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
}

} // namespace

QList<ScannedPiece> FrameScanner::scan(QByteArrayView bytes)
{
    QList<ScannedPiece> pieces;
    for (const char byte : bytes)
        take_byte(byte, pieces);
    if (_frame.isEmpty())
        report_junk(pieces);
    return pieces;
}

void FrameScanner::take_byte(char byte, QList<ScannedPiece> &pieces)
{
    if (byte == 'S') {
        abandon_frame();
        start_frame(pieces);
    } else if (_frame.isEmpty()) {
        _junk += byte;
    } else if (byte == '#') {
        pieces.append({ScannedPiece::Kind::Frame, _frame + '#'});
        _frame.clear();
    } else if (is_body_byte(byte) && _frame.size() < MAX_FRAME) {
        _frame += byte;
    } else {
        abandon_frame();
        _junk += byte;
    }
}

void FrameScanner::start_frame(QList<ScannedPiece> &pieces)
{
    report_junk(pieces);
    _frame = "S";
}

void FrameScanner::abandon_frame()
{
    _junk += _frame;
    _frame.clear();
}

void FrameScanner::report_junk(QList<ScannedPiece> &pieces)
{
    if (_junk.isEmpty())
        return;
    pieces.append({ScannedPiece::Kind::Unparsed, _junk});
    _junk.clear();
}

} // namespace lc::sim
