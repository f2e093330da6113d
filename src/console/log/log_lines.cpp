/*
 * Stores a growing log as UTF-8 bytes in fixed-size chunks, beside a table of where each line
 * starts. Appending only adds at the end; edited lines are kept apart and override the stored
 * bytes when a line is read. A snapshot shares the chunks and copies the edits, so it can be
 * written or decoded later while the log goes on growing.
 */
#include "console/log/log_lines.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace lc::console {

// Hands the stored bytes [from, to) to sink piece by piece, one piece per chunk they touch.
template <typename Chunks, typename Sink>
static bool for_each_stored_piece(const Chunks &chunks, qint64 chunk_bytes, qint64 from, qint64 to, Sink sink)
{
    // With chunks of 8 bytes, the range 6 to 19 is handed over as pieces of 2, 8 and 3. An empty
    // range succeeds without calling sink.
    while (from < to) {
        const qint64 offset = from % chunk_bytes;
        const qint64 size = std::min(to - from, chunk_bytes - offset);
        if (!sink(chunks[size_t(from / chunk_bytes)].get() + offset, size))
            return false;
        from += size;
    }
    return true;
}

// A line without its newline stays open, and the next append continues it: "a\nb" and then "c\n"
// give the lines "a" and "bc", starting at bytes 0 and 2. A final newline does not begin an empty
// line.
void LogLines::append(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    const char *at = bytes.constData();
    const char *const end = at + bytes.size();
    while (at < end) {
        if (!_last_line_open)
            add_line_start(_stored);
        const auto *newline = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
        const char *piece_end = newline ? newline + 1 : end;
        store(at, piece_end - at);
        _last_line_open = !newline;
        at = piece_end;
    }
}

void LogLines::store(const char *bytes, qint64 size)
{
    while (size > 0) {
        const qint64 used = _stored % CHUNK_BYTES;
        // Zero means there is no chunk yet or the last one is exactly full. The new memory is
        // uninitialised, so readers must stay below _stored.
        if (used == 0)
            _chunks.push_back(std::make_shared_for_overwrite<char[]>(size_t(CHUNK_BYTES)));
        const qint64 piece = std::min(size, CHUNK_BYTES - used);
        std::memcpy(_chunks.back().get() + used, bytes, size_t(piece));
        _stored += piece;
        bytes += piece;
        size -= piece;
    }
}

void LogLines::add_line_start(qint64 at)
{
    // Starts are kept in blocks so that growth never copies the offsets already recorded.
    const qint64 slot = _line_count % STARTS_PER_BLOCK;
    if (slot == 0)
        _starts.push_back(std::make_unique_for_overwrite<qint64[]>(size_t(STARTS_PER_BLOCK)));
    _starts.back()[size_t(slot)] = at;
    ++_line_count;
}

qint64 LogLines::line_start(qsizetype index) const
{
    return _starts[size_t(index / STARTS_PER_BLOCK)][size_t(index % STARTS_PER_BLOCK)];
}

qint64 LogLines::line_end(qsizetype index) const
{
    // The end leaves out the newline. For "a\nbc\n" the starts are 0 and 2, _stored is 5 and the
    // ends are 1 and 4; an open last line has no newline to leave out.
    if (index + 1 < _line_count)
        return line_start(index + 1) - 1;
    return _last_line_open ? _stored : _stored - 1;
}

QString LogLines::stored_text(qint64 from, qint64 to) const
{
    const qint64 offset = from % CHUNK_BYTES;
    if (offset + (to - from) <= CHUNK_BYTES) // nearly every line lies inside one chunk
        return QString::fromUtf8(_chunks[size_t(from / CHUNK_BYTES)].get() + offset, to - from);
    // The bytes are joined before decoding because a multi-byte character may be split between two
    // chunks.
    QByteArray bytes;
    bytes.reserve(to - from);
    for_each_stored_piece(_chunks, CHUNK_BYTES, from, to, [&](const char *piece, qint64 size) {
        bytes.append(piece, size);
        return true;
    });
    return QString::fromUtf8(bytes);
}

QString LogLines::line(qsizetype index) const
{
    if (const auto edit = _edits.constFind(index); edit != _edits.cend())
        return *edit;
    return stored_text(line_start(index), line_end(index));
}

void LogLines::replace(qsizetype index, const QString &text)
{
    // A line stays one line: a pasted line break would otherwise make a line of the saved file
    // that the log never showed as one.
    QString one_line = text;
    // Each break character becomes its own space, so "\r\n" turns into two.
    one_line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    _edits.insert(index, one_line);
}

void LogLines::clear()
{
    // Assigning new containers also gives back their capacity. Chunks that a snapshot shares live
    // on until it is gone.
    _chunks = decltype(_chunks)();
    _starts = decltype(_starts)();
    _line_count = 0;
    _stored = 0;
    _last_line_open = false;
    _edits.clear();
}

LogLines::Snapshot LogLines::snapshot() const
{
    return snapshot_before(size(), _stored, {});
}

LogLines::Snapshot LogLines::trimmed_snapshot() const
{
    for (qsizetype index = size() - 1; index >= 0; --index) {
        const QString text = line(index);
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        if (end > 0)
            return snapshot_before(index, line_start(index), QStringView(text).left(end).toUtf8());
    }
    return {};
}

LogLines::Snapshot LogLines::snapshot_before(qsizetype end_line, qint64 stored_end, QByteArray tail) const
{
    Snapshot taken;
    // Rounds up so that a partly used chunk is included: with chunks of 8 bytes, an end at 9 needs
    // 2.
    const auto chunks = (stored_end + CHUNK_BYTES - 1) / CHUNK_BYTES;
    taken._chunks.assign(_chunks.cbegin(), _chunks.cbegin() + chunks);
    taken._stored_end = stored_end;
    taken._tail = std::move(tail);
    // Relies on the edits being in line order, both to stop at end_line and because for_each_piece
    // moves only forward.
    for (auto edit = _edits.cbegin(); edit != _edits.cend() && edit.key() < end_line; ++edit)
        taken._edits.push_back({line_start(edit.key()), line_end(edit.key()), edit->toUtf8()});
    return taken;
}

template <typename Sink> bool LogLines::Snapshot::for_each_piece(Sink sink) const
{
    qint64 at = 0;
    for (const Edit &edit : _edits) {
        if (!for_each_stored_piece(_chunks, CHUNK_BYTES, at, edit.from, sink) ||
            !sink(edit.text.constData(), edit.text.size()))
            return false;
        // Skips the replaced bytes but not the newline after them, which lies at edit.to and comes
        // with the next stored piece.
        at = edit.to;
    }
    return for_each_stored_piece(_chunks, CHUNK_BYTES, at, _stored_end, sink) &&
           sink(_tail.constData(), _tail.size());
}

qint64 LogLines::Snapshot::byte_size() const
{
    qint64 size = _stored_end + _tail.size();
    for (const Edit &edit : _edits)
        size += edit.text.size() - (edit.to - edit.from);
    return size;
}

bool LogLines::Snapshot::write_to(QIODevice &device) const
{
    // An empty edit or tail counts as written without touching the device; a short write stops the
    // walk and returns false.
    return for_each_piece(
        [&](const char *piece, qint64 size) { return size == 0 || device.write(piece, size) == size; });
}

QString LogLines::Snapshot::text() const
{
    // One decoder serves all pieces because it remembers an unfinished character, so one split
    // across chunks still decodes correctly. The buffer is sized for the worst case and cut to
    // length at the end.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text(decoder.requiredSpace(byte_size()), Qt::Uninitialized);
    QChar *end = text.data();
    for_each_piece([&](const char *piece, qint64 size) {
        end = decoder.appendToBuffer(end, QByteArrayView(piece, size));
        return true;
    });
    text.truncate(end - text.constData());
    return text;
}

} // namespace lc::console
