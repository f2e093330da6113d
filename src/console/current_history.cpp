#include "console/current_history.h"

#include "console/panel_texts.h"

#include <QDateTime>
#include <QSaveFile>

#include <algorithm>

namespace lc::console {

namespace txt = panel_texts;

namespace {

// The slice length of a trace, rounded up to 1, 2 or 5 times a power of ten: while the span of
// "all" grows by a sample at a time the slices keep their length, and the samples that stand for a
// slice do not change from one redraw to the next.
qint64 round_slice_ms(qint64 raw_ms)
{
    for (qint64 decade = 1;; decade *= 10) {
        for (const qint64 step : {1, 2, 5}) {
            if (step * decade >= raw_ms)
                return step * decade;
        }
    }
}

QByteArray csv_header()
{
    QString header = txt::CSV_TIME;
    for (int channel = 1; channel <= link::CHANNEL_COUNT; ++channel)
        header += QLatin1Char(',') + txt::CSV_MV.arg(channel) + QLatin1Char(',') + txt::CSV_MA.arg(channel);
    return header.toUtf8();
}

} // namespace

void CurrentHistory::add(const link::ChannelReports &readings, qint64 ms_since_epoch, bool continued)
{
    // Times never run backwards, even when the system clock is set back: views find a time by
    // bisecting the rows.
    const qint64 ms = std::max(ms_since_epoch, last_ms());
    bool row_open = continued && !_rows.empty();
    for (const link::ChannelReport &reading : readings) {
        if (reading.channel < 0 || reading.channel >= link::CHANNEL_COUNT)
            continue;
        if (!row_open || _rows.back().mv[reading.channel] != NOT_READ) {
            Row row{ms, {}};
            row.mv.fill(NOT_READ);
            _rows.push_back(row);
            row_open = true;
        }
        _rows.back().mv[reading.channel] = qint32(reading.value);
    }
}

void CurrentHistory::clear()
{
    // A day of samples is megabytes; clearing gives them back.
    std::vector<Row>().swap(_rows);
}

std::vector<CurrentHistory::Row>::const_iterator CurrentHistory::first_at_or_after(qint64 ms) const
{
    return std::lower_bound(_rows.cbegin(), _rows.cend(), ms,
                            [](const Row &row, qint64 time) { return row.ms < time; });
}

const CurrentHistory::Row *CurrentHistory::nearest(qint64 ms) const
{
    if (_rows.empty())
        return nullptr;
    const auto after = first_at_or_after(ms);
    if (after == _rows.cbegin())
        return &*after;
    const auto before = std::prev(after);
    if (after == _rows.cend() || ms - before->ms <= after->ms - ms)
        return &*before;
    return &*after;
}

QList<QPointF> CurrentHistory::trace(int channel, Span span, int buckets, qint64 unit_ms) const
{
    QList<QPointF> points;
    if (!_factor || buckets < 1 || span.to_ms < span.from_ms)
        return points;
    const double factor = *_factor;
    const qint64 slice_ms = round_slice_ms((span.to_ms - span.from_ms) / buckets + 1);
    const auto add_point = [&](const Row &row) {
        points.append({double(row.ms - span.to_ms) / double(unit_ms), row.mv[channel] * factor});
    };
    const Row *low = nullptr;
    const Row *high = nullptr;
    const auto end_slice = [&] {
        if (!low)
            return;
        const auto [first, second] = low->ms <= high->ms ? std::pair(low, high) : std::pair(high, low);
        add_point(*first);
        if (second != first)
            add_point(*second);
    };
    qint64 slice = -1;
    for (auto row = first_at_or_after(span.from_ms); row != _rows.cend() && row->ms <= span.to_ms; ++row) {
        const qint32 mv = row->mv[channel];
        if (mv == NOT_READ)
            continue;
        // Slices lie on a grid fixed in time, not to the span's start: a view that moves on by a
        // sample keeps the same slices.
        if (row->ms / slice_ms != slice) {
            end_slice();
            slice = row->ms / slice_ms;
            low = high = &*row;
        } else if (mv < low->mv[channel]) {
            low = &*row;
        } else if (mv > high->mv[channel]) {
            high = &*row;
        }
    }
    end_slice();
    return points;
}

QByteArray CurrentHistory::csv() const
{
    // RFC 4180 line ends; spreadsheet programs read either.
    const QByteArray line_end = "\r\n";
    QByteArray out = "\xEF\xBB\xBF" + csv_header() + line_end;
    for (const Row &row : _rows) {
        out += QDateTime::fromMSecsSinceEpoch(row.ms).toString(Qt::ISODateWithMs).toLatin1();
        for (const qint32 mv : row.mv) {
            out += ',';
            if (mv != NOT_READ)
                out += QByteArray::number(mv);
            out += ',';
            if (mv != NOT_READ && _factor)
                out += QByteArray::number(mv * *_factor, 'f', 3);
        }
        out += line_end;
    }
    return out;
}

std::optional<QString> CurrentHistory::save_csv(const QString &path) const
{
    const QByteArray bytes = csv();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace lc::console
