#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace lc::sim {

// One piece of the received stream: a whole frame "S...#", or bytes that belong to no frame.
struct ScannedPiece
{
    enum class Kind { Frame, Unparsed };
    Kind kind;
    QByteArray bytes;
};

// Cuts frames out of bytes that arrive in arbitrary pieces. A frame body holds only upper-case
// letters and digits: any other byte ends a frame in progress as unparsed, and an "S" starts a new
// frame, so a frame that lost its "#" never swallows the one after it.
class FrameScanner
{
public:
    // Pieces complete so far, in stream order. A frame still waiting for its "#" is kept for the
    // next call; stray bytes are reported at the end of each call unless a frame is in progress.
    QList<ScannedPiece> scan(QByteArrayView bytes);

private:
    void take_byte(char byte, QList<ScannedPiece> &pieces);
    void start_frame(QList<ScannedPiece> &pieces);
    void abandon_frame();
    void report_junk(QList<ScannedPiece> &pieces);

    QByteArray _frame; // from its "S" on, empty while no frame is in progress
    QByteArray _junk;
};

} // namespace lc::sim
