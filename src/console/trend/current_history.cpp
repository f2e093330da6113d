#include "console/trend/current_history.h"

#include "common/atomic_file.h"
#include "console/panels/panel_texts.h"

#include <QDateTime>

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
    _gaps = {{EVER, _gaps.back().gap_ms}};
}

void CurrentHistory::set_gap(qint64 gap_ms, qint64 since_ms)
{
    const qint64 since = std::max(since_ms, _gaps.back().since_ms);
    if (gap_ms == _gaps.back().gap_ms)
        return;
    if (since == _gaps.back().since_ms)
        _gaps.back().gap_ms = gap_ms;
    else
        _gaps.push_back({since, gap_ms});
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

CurrentHistory::Trace CurrentHistory::trace(int channel, Span span, int buckets, qint64 unit_ms) const
{
    if (channel < 0 || channel >= link::CHANNEL_COUNT)
        return {};
    return traces(span, buckets, unit_ms)[channel];
}

std::array<CurrentHistory::Trace, link::CHANNEL_COUNT> CurrentHistory::traces(Span span, int buckets,
                                                                              qint64 unit_ms) const
{
    std::array<Trace, link::CHANNEL_COUNT> all;
    if (!_factor || buckets < 1 || span.to_ms < span.from_ms)
        return all;
    const double factor = *_factor;
    const qint64 slice_ms = round_slice_ms((span.to_ms - span.from_ms) / buckets + 1);

    // What one channel's walk has seen so far.
    struct Walk
    {
        Trace &runs;
        const Row *low = nullptr;  // the slice's lowest sample
        const Row *high = nullptr; // and its highest
        const Row *previous = nullptr;
        qint64 previous_gap_ms = 0;
        qint64 slice = -1;
    };
    std::array<Walk, link::CHANNEL_COUNT> walks{Walk{all[0]}, Walk{all[1]}, Walk{all[2]}, Walk{all[3]}};
    static_assert(link::CHANNEL_COUNT == 4);
    const auto end_slice = [&](Walk &walk, int channel) {
        if (!walk.low)
            return;
        const auto add_point = [&](const Row &row) {
            walk.runs.back().append(
                {double(row.ms - span.to_ms) / double(unit_ms), row.mv[channel] * factor});
        };
        const auto [first, second] =
            walk.low->ms <= walk.high->ms ? std::pair(walk.low, walk.high) : std::pair(walk.high, walk.low);
        add_point(*first);
        if (second != first)
            add_point(*second);
        walk.low = walk.high = nullptr;
    };
    // The gap in force at a time, found by walking along with the rows.
    auto gap = _gaps.cbegin();
    // One walk over the rows for all four channels: a day of them is megabytes to read.
    for (auto row = first_at_or_after(span.from_ms); row != _rows.cend() && row->ms <= span.to_ms; ++row) {
        while (gap != _gaps.cend() && gap->since_ms <= row->ms)
            ++gap;
        const qint64 gap_ms = std::prev(gap)->gap_ms;
        for (int channel = 0; channel < link::CHANNEL_COUNT; ++channel) {
            const qint32 mv = row->mv[channel];
            if (mv == NOT_READ)
                continue;
            Walk &walk = walks[channel];
            if (!walk.previous || row->ms - walk.previous->ms > std::max(gap_ms, walk.previous_gap_ms)) {
                end_slice(walk, channel);
                walk.runs.append(QPolygonF());
                walk.slice = -1;
            }
            walk.previous = &*row;
            walk.previous_gap_ms = gap_ms;
            // Slices lie on a grid fixed in time, not to the span's start: a view that moves on by a
            // sample keeps the same slices.
            if (row->ms / slice_ms != walk.slice) {
                end_slice(walk, channel);
                walk.slice = row->ms / slice_ms;
                walk.low = walk.high = &*row;
            } else if (mv < walk.low->mv[channel]) {
                walk.low = &*row;
            } else if (mv > walk.high->mv[channel]) {
                walk.high = &*row;
            }
        }
    }
    for (int channel = 0; channel < link::CHANNEL_COUNT; ++channel)
        end_slice(walks[channel], channel);
    return all;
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
    return common::save_atomically(path, csv());
}

} // namespace lc::console
