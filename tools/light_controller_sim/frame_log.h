#pragma once

#include "light_controller_sim/frame_scanner.h"

#include <QFile>

namespace lc::sim {

// Every frame received, one a line as it came; bytes that formed no frame go on a line of their
// own after "unparsed ", escaped so that control and non-ASCII bytes stay readable. Each line is
// flushed at once: tests read the file while the simulator runs.
class FrameLog
{
public:
    bool open(const QString &path, QString *error);
    void record(const ScannedPiece &piece);

    // Printable ASCII stays as it is; a backslash, CR, LF and TAB get their C escapes, and any
    // other byte becomes \xNN.
    static QByteArray escaped(QByteArrayView bytes);

private:
    QFile _file;
};

} // namespace lc::sim
