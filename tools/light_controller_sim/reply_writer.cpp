#include "light_controller_sim/reply_writer.h"

#include <cerrno>
#include <unistd.h>

namespace lc::sim {

namespace {

// Long enough for a reader polling the port to see the pieces one by one, short enough that a
// reply of 40 bytes sent byte by byte still arrives within a refresh period.
constexpr qint64 PIECE_GAP_MS = 1;

// Noise never holds digits or upper-case letters: those could join a reply and change its value,
// whereas a real line garbles bytes between replies into anything but a plausible reply.
constexpr QByteArrayView NOISE_ASCII = "\r\n\t #*~?abcdefghijklmnopqrstuvwxyz";

} // namespace

ReplyWriter::ReplyWriter(int fd, const WireShape &shape, quint32 seed, QObject *parent)
    : QObject(parent), _fd(fd), _shape(shape), _gap_ms(shape.chunking == Chunking::Whole ? 0 : PIECE_GAP_MS),
      _random(seed)
{
    _clock.start();
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, &ReplyWriter::write_due);
}

void ReplyWriter::send(const QByteArray &reply)
{
    QList<QByteArray> pieces = cut(reply);
    if (_random.generateDouble() < _shape.noise)
        pieces.prepend(noise_burst());
    qint64 due = qMax(_clock.elapsed() + _shape.latency_ms, _tail_ms + _gap_ms);
    for (QByteArray &piece : pieces) {
        _pending_bytes += piece.size();
        _queue.push_back({due, std::move(piece)});
        _tail_ms = due;
        due += _gap_ms;
    }
    arm();
}

QList<QByteArray> ReplyWriter::cut(const QByteArray &reply)
{
    if (_shape.chunking == Chunking::Whole)
        return {reply};
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < reply.size();) {
        const qsizetype rest = reply.size() - at;
        const qsizetype size = _shape.chunking == Chunking::Byte ? 1 : 1 + _random.bounded(rest);
        pieces.append(reply.mid(at, size));
        at += size;
    }
    return pieces;
}

QByteArray ReplyWriter::noise_burst()
{
    QByteArray burst;
    const int size = 1 + _random.bounded(4);
    for (int i = 0; i < size; ++i) {
        const bool high = _random.bounded(2) == 0;
        burst +=
            high ? char(0x80 + _random.bounded(0x80)) : NOISE_ASCII[_random.bounded(int(NOISE_ASCII.size()))];
    }
    return burst;
}

void ReplyWriter::write_due()
{
    const qint64 now = _clock.elapsed();
    while (!_queue.empty() && _queue.front().due_ms <= now) {
        write_out(_queue.front().bytes);
        _pending_bytes -= _queue.front().bytes.size();
        _queue.pop_front();
    }
    arm();
}

// The line has no flow control: what the terminal cannot take now (nobody reading, buffer full)
// is lost, as bytes sent to an unplugged cable are.
void ReplyWriter::write_out(const QByteArray &bytes)
{
    ssize_t written;
    do {
        written = ::write(_fd, bytes.constData(), size_t(bytes.size()));
    } while (written < 0 && errno == EINTR);
}

void ReplyWriter::arm()
{
    if (_queue.empty() || _timer.isActive())
        return;
    _timer.start(int(qMax<qint64>(0, _queue.front().due_ms - _clock.elapsed())));
}

} // namespace lc::sim
