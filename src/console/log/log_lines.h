#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

namespace lc::console {

// The traffic log's text, kept compact for logs of millions of lines: the UTF-8 bytes of every
// line with its '\n' (ASCII lines dominate, one byte a character) in chunks of a mebibyte, and
// where each line starts. That is nine bytes a line beyond its text, against several hundred in a
// text document, and an append never moves what is stored, so it costs the same at any length.
class LogLines
{
public:
    // The log as it was when taken: later appends, edits and clearing do not reach it, and it
    // shares the stored chunks instead of copying them, so it can be written from another thread
    // while the log goes on.
    class Snapshot
    {
    public:
        bool is_empty() const { return byte_size() == 0; }
        qint64 byte_size() const;
        // Writes the UTF-8 bytes; false when the device refuses them.
        bool write_to(QIODevice &device) const;
        QString text() const;

    private:
        friend class LogLines;
        struct Edit
        {
            qint64 from; // the stored bytes [from, to) are replaced by text
            qint64 to;
            QByteArray text;
        };
        template <typename Sink> bool for_each_piece(Sink sink) const;

        std::vector<std::shared_ptr<const char[]>> _chunks;
        qint64 _stored_end = 0; // stored bytes taken, then _tail
        std::vector<Edit> _edits;
        QByteArray _tail;
    };

    // The text may hold several lines; what follows its last '\n' stays open as the last line
    // and the next append continues it.
    void append(QStringView text);
    // Lines, counting an open last line.
    qsizetype size() const { return qsizetype(_line_count); }
    QString line(qsizetype index) const;
    // An edit stands for the whole line from then on: it is shown, copied and saved in its place.
    void replace(qsizetype index, const QString &text);
    void clear();

    // Every line, each with its '\n'.
    Snapshot snapshot() const;
    // The log without its trailing white space, as it is saved.
    Snapshot trimmed_snapshot() const;

private:
    static constexpr qint64 CHUNK_BYTES = qint64(1) << 20;
    static constexpr qint64 STARTS_PER_BLOCK = qint64(1) << 16;

    void store(const char *bytes, qint64 size);
    void add_line_start(qint64 at);
    qint64 line_start(qsizetype index) const;
    // The end of the line's text, before its '\n'.
    qint64 line_end(qsizetype index) const;
    QString stored_text(qint64 from, qint64 to) const;
    Snapshot snapshot_before(qsizetype end_line, qint64 stored_end, QByteArray tail) const;

    std::vector<std::shared_ptr<char[]>> _chunks;
    // Fixed blocks instead of one growing array: no append ever copies the starts of all lines.
    std::vector<std::unique_ptr<qint64[]>> _starts;
    qint64 _line_count = 0;
    qint64 _stored = 0;
    bool _last_line_open = false;
    QMap<qsizetype, QString> _edits;
};

} // namespace lc::console
