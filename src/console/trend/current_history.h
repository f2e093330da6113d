#pragma once

#include "link/controller_state.h"
#include "link/protocol.h"

#include <QByteArray>
#include <QList>
#include <QPolygonF>
#include <QString>

#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace lc::console {

// Every current sample since the recording began or was last cleared, in the controller's
// millivolts, with the operator's factor that turns them into milliamps. Keeps everything for the
// export and hands the view a decimated trace, so a day of samples draws as fast as a minute.
class CurrentHistory
{
public:
    static constexpr qint32 NOT_READ = -1; // the channel was not part of this reading
    // Samples of a channel further apart than this are not joined by a line, unless said otherwise:
    // readings by hand, without the automatic refresh.
    static constexpr qint64 MANUAL_GAP_MS = 3000;

    struct Row
    {
        qint64 ms;                                    // wall-clock time, ms since the epoch
        std::array<qint32, link::CHANNEL_COUNT> mv{}; // controller values have at most eight digits
    };

    // The stretch of time a view shows, in ms since the epoch.
    struct Span
    {
        qint64 from_ms;
        qint64 to_ms;
    };

    // One reply's readings, received at ms_since_epoch: one row with exactly these channels, however
    // close in time the replies before and after it came. `continued`: more readings of the reply
    // before, which a read cut apart; they join its row. A channel already in the row (a reply that
    // names it twice) starts another row at the same time, so no reading is lost.
    void add(const link::ChannelReports &readings, qint64 ms_since_epoch, bool continued = false);
    void clear();

    // From since_ms on, samples of a channel more than gap_ms apart stand apart in a trace: the
    // readings stopped for a while, and a line between them would look like a slow drift. Two
    // samples are joined when they are no further apart than the larger of the gaps in force at
    // either of them, so a change of pace never breaks the line by itself.
    void set_gap(qint64 gap_ms, qint64 since_ms);
    qint64 gap_ms() const { return _gaps.back().gap_ms; } // the gap in force now

    // Re-scales the whole history; none while the operator's factor is not a number.
    void set_factor(std::optional<double> ma_per_mv) { _factor = ma_per_mv; }
    std::optional<double> factor() const { return _factor; }

    const std::vector<Row> &rows() const { return _rows; }
    bool empty() const { return _rows.empty(); }
    qint64 last_ms() const { return _rows.empty() ? 0 : _rows.back().ms; }

    // The row whose time is nearest to ms, or null when there is none.
    const Row *nearest(qint64 ms) const;

    // One channel's milliamps within the span, as runs of joined samples (x: time before span.to_ms
    // in units of unit_ms, y: mA); a run ends where the samples stood further apart than the gap in
    // force (set_gap). Time is cut into slices of a round length, at most `buckets` of them across
    // the span; a slice with several samples of a run gives its lowest and highest in the order they
    // came, so a spike of a single sample stays visible however far the view zooms out. Empty while
    // the factor is not a number.
    using Trace = QList<QPolygonF>;
    Trace trace(int channel, Span span, int buckets, qint64 unit_ms) const;
    // The same for every channel at once, in one walk over the rows.
    std::array<Trace, link::CHANNEL_COUNT> traces(Span span, int buckets, qint64 unit_ms) const;

    // The export: a header, then one line per row with the local time (ISO 8601 with milliseconds)
    // and each channel's mV and mA; a channel not read in a row, or mA without a valid factor, is an
    // empty cell. UTF-8 with a byte-order mark, so spreadsheet programs read the Chinese header.
    QByteArray csv() const;
    // Writes csv() so that an existing file stays whole when writing fails; the reason on failure.
    std::optional<QString> save_csv(const QString &path) const;

private:
    std::vector<Row>::const_iterator first_at_or_after(qint64 ms) const;

    struct Gap
    {
        qint64 since_ms;
        qint64 gap_ms;
    };

    std::vector<Row> _rows;
    static constexpr qint64 EVER = std::numeric_limits<qint64>::min();
    std::vector<Gap> _gaps{{EVER, MANUAL_GAP_MS}}; // in time order, the first in force since ever
    std::optional<double> _factor = 1.0;
};

} // namespace lc::console
