#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <deque>

namespace lc::sim {

// How the bytes of one reply reach the wire: in one write, in random pieces, or byte by byte.
enum class Chunking { Whole, Random, Byte };

// What a real link does to replies on their way out.
struct WireShape
{
    Chunking chunking = Chunking::Whole;
    int latency_ms = 0;
    double noise = 0; // chance that a burst of line noise precedes a reply
};

// Writes replies to the terminal in order, shaped by a WireShape. Pieces of a reply are written
// apart in time, since pieces written together reach a reader as one.
class ReplyWriter : public QObject
{
    Q_OBJECT

public:
    ReplyWriter(int fd, const WireShape &shape, quint32 seed, QObject *parent = nullptr);

    void send(const QByteArray &reply);
    qsizetype pending_bytes() const { return _pending_bytes; }

private:
    struct Piece
    {
        qint64 due_ms;
        QByteArray bytes;
    };

    QList<QByteArray> cut(const QByteArray &reply);
    QByteArray noise_burst();
    void write_due();
    void write_out(const QByteArray &bytes);
    void arm();

    int _fd;
    WireShape _shape;
    qint64 _gap_ms;
    QRandomGenerator _random;
    QElapsedTimer _clock;
    QTimer _timer;
    std::deque<Piece> _queue;
    qint64 _tail_ms = 0;
    qsizetype _pending_bytes = 0;
};

} // namespace lc::sim
