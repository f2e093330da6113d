/*
 * Feeds controller replies into a current history and checks what comes out: rows, the trace for a
 * view, the closest row to a moment, and the CSV export. Most tests write replies as short text,
 * which add_reply turns into readings, and compare the result as text or points. Rows hold
 * millivolts; the factor to mA is applied when a trace or export is made, so it can change after
 * recording. Gaps given to set_gap decide where a trace breaks into runs. The tests on long
 * recordings share one day of samples, built once and read-only.
 */
#include "console/trend/current_history.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using lc::console::CurrentHistory;

namespace {

using Gaps = QList<std::pair<qint64, qint64>>;  // since ms, gap ms
using Sample = std::tuple<int, qint64, qint64>; // channel, mV, ms: a reply that reads one channel
using Samples = QList<Sample>;

CurrentHistory history_of(const Samples &samples, std::optional<double> factor = 1.0)
{
    CurrentHistory history;
    history.set_factor(factor);
    for (const auto &[channel, mv, ms] : samples)
        history.add({{channel, mv}}, ms);
    return history;
}

// A reply written "ms A701 B702", or "ms +C703" for more groups of the reply before.
void add_reply(CurrentHistory &history, const QString &reply)
{
    QStringList parts = reply.split(u' ');
    const qint64 ms = parts.takeFirst().toLongLong();
    // The first group alone decides whether the reply continues the one before; a "+" on a later
    // group is merely stripped. "1003 +C3 D4" becomes a continuation with channels 2 and 3.
    const bool continued = parts.front().startsWith(u'+');
    lc::link::ChannelReports readings;
    for (QString group : parts) {
        if (group.startsWith(u'+'))
            group.remove(0, 1);
        // A is channel 0. The letter is not checked here: E gives 4, one past the last channel,
        // and is passed on so that the history itself has to reject it.
        readings.append({group.front().unicode() - u'A', group.mid(1).toLongLong()});
    }
    history.add(readings, ms, continued);
}

// "ms:mv,mv,mv,mv" per row, "-" for a channel not read in it.
QStringList rows_of(const CurrentHistory &history)
{
    QStringList rows;
    for (const CurrentHistory::Row &row : history.rows()) {
        QStringList cells;
        // A real reading of 0 must stay distinct from a channel that was not read, hence the
        // separate mark.
        for (const qint32 mv : row.mv)
            cells << (mv == CurrentHistory::NOT_READ ? QStringLiteral("-") : QString::number(mv));
        rows << QString::number(row.ms) + u':' + cells.join(u',');
    }
    return rows;
}

// A trace's points, its runs put end to end.
QList<QPointF> flat(const CurrentHistory::Trace &trace)
{
    QList<QPointF> points;
    // The breaks between runs are lost here, so the test for breaks walks the runs itself.
    for (const QPolygonF &run : trace)
        points += run;
    return points;
}

// The export writes local time, so expected moments are built from local time too and the text
// matches in whatever time zone the test runs.
qint64 local_ms(int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
}

constexpr qint64 DAY_START_MS = 1'800'000'000'000; // whole seconds; any fixed moment does
constexpr qint64 DAY_S = 86'400;

// A day of one reading a second on every channel: a slow wave, a ramp, a spike of a single sample
// at noon on CH3, and CH4 dropping out for a while.
const CurrentHistory &day()
{
    // Built on the first call and shared by later ones, as 86 400 replies are too many to add
    // again for every data row.
    static const CurrentHistory history = [] {
        CurrentHistory h;
        for (qint64 s = 0; s < DAY_S; ++s) {
            // CH1 climbs from 1000 to 1300 in 300 s and falls back in the next 300: s = 299 gives
            // 1299, s = 300 gives 1300, s = 599 gives 1001. CH2 rises by one every 100 s, up to
            // 863.
            lc::link::ChannelReports reply{{0, 1000 + (s % 600 < 300 ? s % 300 : 300 - s % 300)},
                                           {1, s / 100},
                                           {2, s == DAY_S / 2 ? 3300 : 50}};
            // CH4 is missing for the first minute of every two hours. Noon is such a moment (43200
            // % 7200 = 0), so a view ending shortly after noon ends inside a dropout.
            if (s % 7200 >= 60)
                reply.append({3, 2000 - s % 3});
            h.add(reply, DAY_START_MS + s * 1000);
        }
        return h;
    }();
    return history;
}

} // namespace

// The current recording on its own: rows of readings, the trace a view draws, and the export.
class CurrentHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void add_makesOneRowPerReply_data();
    void add_makesOneRowPerReply();
    void trace_keepsEachSlicesExtremesInTimeOrder_data();
    void trace_keepsEachSlicesExtremesInTimeOrder();
    void trace_breaksWhereSamplesStandApart_data();
    void trace_breaksWhereSamplesStandApart();
    void trace_ofADay_staysSmallAndKeepsEveryExtreme_data();
    void trace_ofADay_staysSmallAndKeepsEveryExtreme();
    void trace_movingOnBySample_keepsEarlierSlices();
    void nearest_findsTheClosestRow_data();
    void nearest_findsTheClosestRow();
    void csv_isExactText_data();
    void csv_isExactText();
    void factorChange_rescalesTheWholeHistory();
    void clear_forgetsEverythingAndRecordsAnew();
    void saveCsv_writesUnderAnyNameAndReplacesWhole_data();
    void saveCsv_writesUnderAnyNameAndReplacesWhole();
    void saveCsv_unwritablePlace_givesReasonAndLeavesNoFile();
};

void CurrentHistoryTest::add_makesOneRowPerReply_data()
{
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("rows");

    // clang-format off
    QTest::newRow("four channels of one reply")
        << QStringList{"1000 A1 B2 C3 D4"} << QStringList{"1000:1,2,3,4"};
    // Equal times do not merge replies; only a continuation joins an earlier row.
    QTest::newRow("two replies at one moment stay apart")
        << QStringList{"1000 A701", "1000 B702"} << QStringList{"1000:701,-,-,-", "1000:-,702,-,-"};
    QTest::newRow("a reply naming fewer channels first")
        << QStringList{"1000 B801", "1000 A811 B812 C813 D814"}
        << QStringList{"1000:-,801,-,-", "1000:811,812,813,814"};
    QTest::newRow("groups out of channel order")
        << QStringList{"1000 C30 A10"} << QStringList{"1000:10,-,30,-"};
    // The joined row keeps the time of the first part, 1000, not the 1003 at which the rest came
    // in.
    QTest::newRow("continuation joins its reply at the reply's time")
        << QStringList{"1000 A1 B2", "1003 +C3 D4", "1004 A5"} << QStringList{"1000:1,2,3,4", "1004:5,-,-,-"};
    // A cell already filled is not overwritten. The second B opens a new row, at the
    // continuation's own time.
    QTest::newRow("continuation naming a channel again")
        << QStringList{"1000 A1 B2", "1001 +B3"} << QStringList{"1000:1,2,-,-", "1001:-,3,-,-"};
    // The same rule within one reply: the second A opens another row at the same moment.
    QTest::newRow("a channel twice in one reply")
        << QStringList{"1000 A1 B2 A3"} << QStringList{"1000:1,2,-,-", "1000:3,-,-,-"};
    QTest::newRow("continuation with nothing before")
        << QStringList{"1000 +B2"} << QStringList{"1000:-,2,-,-"};
    // A time earlier than the last row's is raised to it, so 3000 is stored as 5000. Rows thus
    // never step backwards in time.
    QTest::newRow("clock set back keeps time order")
        << QStringList{"5000 A1", "3000 A2", "6000 A3"}
        << QStringList{"5000:1,-,-,-", "5000:2,-,-,-", "6000:3,-,-,-"};
    // An unknown channel leaves no empty row behind, whether it comes in a new reply or in a
    // continuation.
    QTest::newRow("no such channel")
        << QStringList{"1000 E1", "1000 +E1"} << QStringList{};
    QTest::newRow("eight-digit value")
        << QStringList{"1000 B99999999"} << QStringList{"1000:-,99999999,-,-"};
    // clang-format on
}

void CurrentHistoryTest::add_makesOneRowPerReply()
{
    QFETCH(QStringList, replies);
    QFETCH(QStringList, rows);
    CurrentHistory history;
    for (const QString &reply : replies)
        add_reply(history, reply);
    QCOMPARE(rows_of(history), rows);
}

void CurrentHistoryTest::trace_keepsEachSlicesExtremesInTimeOrder_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<std::optional<double>>("factor");
    QTest::addColumn<qint64>("from_ms");
    QTest::addColumn<qint64>("unit_ms");
    QTest::addColumn<QList<QPointF>>("points");

    // From 10 001 to 20 000 ms in 2 slices: 5 000 ms each, on the grid 10 000, 15 000, 20 000.
    // clang-format off
    const Samples wave = {{0, 3, 11000}, {0, 7, 12000}, {0, 1, 13000}, {0, 4, 14000},
                          {0, 2, 15000}, {0, 9, 16000}, {0, 0, 17000}, {0, 5, 18000},
                          {0, 6, 20000}};
    // The first slice holds 3, 7, 1, 4 and keeps 7 at 12 000 and 1 at 13 000; the second keeps 9
    // and 0 likewise. The sample at 20 000 starts a third slice on the grid, so 2 slices asked for
    // can give 3. x is the distance from the span's end in units: (12 000 - 20 000) / 1000 = -8.
    QTest::newRow("high before low") << wave << std::optional(1.0) << qint64(10001) << qint64(1000)
        << QList<QPointF>{{-8, 7}, {-7, 1}, {-4, 9}, {-3, 0}, {0, 6}};
    QTest::newRow("low before high") << Samples{{0, 1, 11000}, {0, 8, 12000}, {0, 5, 13000}}
        << std::optional(1.0) << qint64(10001) << qint64(1000)
        << QList<QPointF>{{-9, 1}, {-8, 8}};
    // Lowest and highest are equal here, and the earliest sample stands for both.
    QTest::newRow("steady slice gives one point") << Samples{{0, 4, 11000}, {0, 4, 12000}}
        << std::optional(1.0) << qint64(10001) << qint64(1000) << QList<QPointF>{{-9, 4}};
    // (14 000 - 20 000) / 60 000 = -0.1 and 100 * 0.5 = 50.
    QTest::newRow("factor in mA, minutes") << Samples{{0, 100, 14000}, {0, 300, 20000}}
        << std::optional(0.5) << qint64(10001) << qint64(60000)
        << QList<QPointF>{{-0.1, 50}, {0, 150}};
    // The sample at 10 000 lies in the first grid slice but before the span's start at 10 001, so
    // the span's limits count and not the slice's.
    QTest::newRow("outside the span left out") << Samples{{0, 1, 10000}, {0, 2, 12000}, {0, 3, 21000}}
        << std::optional(1.0) << qint64(10001) << qint64(1000) << QList<QPointF>{{-8, 2}};
    QTest::newRow("other channels skipped") << Samples{{1, 50, 11000}, {0, 2, 12000}, {1, 60, 13000}}
        << std::optional(1.0) << qint64(10001) << qint64(1000) << QList<QPointF>{{-8, 2}};
    QTest::newRow("no factor, no trace") << wave << std::optional<double>() << qint64(10001)
        << qint64(1000) << QList<QPointF>{};
    // clang-format on
}

void CurrentHistoryTest::trace_keepsEachSlicesExtremesInTimeOrder()
{
    QFETCH(Samples, samples);
    QFETCH(std::optional<double>, factor);
    QFETCH(qint64, from_ms);
    QFETCH(qint64, unit_ms);
    QFETCH(QList<QPointF>, points);
    const CurrentHistory history = history_of(samples, factor);
    QCOMPARE(flat(history.trace(0, {from_ms, 20000}, 2, unit_ms)), points);
}

void CurrentHistoryTest::trace_breaksWhereSamplesStandApart_data()
{
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<Gaps>("gaps");
    QTest::addColumn<int>("slices");
    QTest::addColumn<QString>("runs"); // CH1's runs as seconds of their samples, "|" between runs

    const int each = 100000; // a slice per sample
    // clang-format off
    QTest::newRow("by hand: 3 s apart joined, 4 s apart not")
        << QStringList{"0 A1", "1000 A2", "4000 A3", "8000 A4"} << Gaps{} << each << "0 1 4|8";
    // A gap is the longest distance still joined: 400 to 1000 is exactly 600 and holds, 1000 to
    // 1700 is 700 and breaks. Where no gap has been set, 3000 ms applies, as in the row above.
    QTest::newRow("200 ms refresh: 600 ms joined, 700 ms not")
        << QStringList{"0 A1", "200 A2", "400 A3", "1000 A4", "1700 A5"} << Gaps{{0, 600}} << each
        << "0 0.2 0.4 1|1.7";
    // The gap of 600 counts from 2100 on, so the earlier samples, a second apart, are still judged
    // by 3000.
    QTest::newRow("a faster pace does not break the line by itself")
        << QStringList{"0 A1", "1000 A2", "2000 A3", "2200 A4", "2400 A5"} << Gaps{{2100, 600}} << each
        << "0 1 2 2.2 2.4";
    QTest::newRow("refresh started long after a reading by hand")
        << QStringList{"0 A1", "10200 A2", "10400 A3"} << Gaps{{10000, 600}} << each << "0|10.2 10.4";
    // Going back to 3000 does not bridge the pause: 200 to 5000 is 4800 ms.
    QTest::newRow("refresh stopped: readings by hand apart")
        << QStringList{"0 A1", "200 A2", "5000 A3"} << Gaps{{0, 600}, {1000, 3000}} << each << "0 0.2|5";
    // CH1 is read at 0 and 5000 only. The rows for CH2 in between must not hold its line together.
    QTest::newRow("a channel's own samples count")
        << QStringList{"0 A1", "1000 B1", "2000 B1", "3000 B1", "4000 B1", "5000 A2 B1"} << Gaps{} << each
        << "0|5";
    QTest::newRow("a sample alone") << QStringList{"0 A1"} << Gaps{} << each << "0";
    // All samples before the last share one slice. Taking extremes over the whole slice would drop
    // the 3 at 6000, since it is neither lowest nor highest; each side of the break keeps its own.
    // The 5 at 0 is dropped, as 1 and 9 are the extremes of its side.
    QTest::newRow("a break inside a slice keeps both sides")
        << QStringList{"0 A5", "1000 A1", "2000 A9", "6000 A3", "7000 A4"} << Gaps{} << 1
        << "1 2|6 7";
    // clang-format on
}

void CurrentHistoryTest::trace_breaksWhereSamplesStandApart()
{
    QFETCH(QStringList, replies);
    QFETCH(Gaps, gaps);
    QFETCH(int, slices);
    QFETCH(QString, runs);
    CurrentHistory history;
    // The pairs hold the start first, set_gap takes the gap first.
    for (const auto &[since_ms, gap_ms] : gaps)
        history.set_gap(gap_ms, since_ms);
    for (const QString &reply : replies)
        add_reply(history, reply);

    // The view ends at the last sample, so x runs from negative values up to 0. Adding the end in
    // seconds gives back the sample's own time, and the six digits of QString::number hide the
    // rounding.
    const qint64 end_ms = history.last_ms();
    QStringList shown;
    for (const QPolygonF &run : history.trace(0, {0, end_ms}, slices, 1000)) {
        QStringList seconds;
        for (const QPointF &point : run)
            seconds << QString::number(point.x() + double(end_ms) / 1000);
        shown << seconds.join(u' ');
    }
    QCOMPARE(shown.join(u'|'), runs);
}

void CurrentHistoryTest::trace_ofADay_staysSmallAndKeepsEveryExtreme_data()
{
    QTest::addColumn<qint64>("span_s");
    QTest::addColumn<int>("channel");

    const qint64 spans[] = {60, 600, 3600, DAY_S};
    const char *span_names[] = {"1 min", "10 min", "1 h", "all"};
    for (int i = 0; i < 4; ++i) {
        for (int channel = 0; channel < lc::link::CHANNEL_COUNT; ++channel)
            QTest::addRow("%s CH%d", span_names[i], channel + 1) << spans[i] << channel;
    }
}

// The view at noon, looking back over the span: few points, and the lowest and highest sample of
// the span among them.
void CurrentHistoryTest::trace_ofADay_staysSmallAndKeepsEveryExtreme()
{
    QFETCH(qint64, span_s);
    QFETCH(int, channel);
    constexpr int SLICES = 500;
    // Thirty seconds past noon, so that the one-sample spike on CH3 lies well inside even the 60 s
    // span. The day-long span starts before the first row, which also covers a view with nothing
    // recorded in its early part.
    const qint64 to_ms = DAY_START_MS + std::min(DAY_S / 2 + 30, DAY_S - 1) * 1000;
    const CurrentHistory::Span span{to_ms - span_s * 1000, to_ms};

    const QList<QPointF> trace = flat(day().trace(channel, span, SLICES, 1000));

    std::vector<qint32> values;
    for (const CurrentHistory::Row &row : day().rows()) {
        // Both ends of the span count, as they do in the trace. An unread cell must be left out,
        // or its marker could pass for an extreme.
        if (row.ms >= span.from_ms && row.ms <= span.to_ms && row.mv[channel] != CurrentHistory::NOT_READ)
            values.push_back(row.mv[channel]);
    }
    QVERIFY(!trace.isEmpty());
    // Two points a slice at most, and one slice more than asked for because the grid need not
    // start at the span's edge: 1002 for 500 slices.
    QVERIFY2(trace.size() <= 2 * (SLICES + 1), qPrintable(QString::number(trace.size())));
    QVERIFY(std::is_sorted(trace.cbegin(), trace.cend(),
                           [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }));
    QVERIFY(trace.front().x() >= -double(span_s) && trace.back().x() <= 0);
    const auto [low, high] = std::minmax_element(
        trace.cbegin(), trace.cend(), [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    const auto [low_mv, high_mv] = std::minmax_element(values.cbegin(), values.cend());
    // No factor was set on the day's history, so comparing the trace with plain millivolts also
    // relies on the default factor being 1.
    QCOMPARE(low->y(), double(*low_mv));
    QCOMPARE(high->y(), double(*high_mv));
}

// A live view moves on by a sample at a time; the slices it has drawn must not change under it,
// or the line would shimmer at every redraw.
void CurrentHistoryTest::trace_movingOnBySample_keepsEarlierSlices()
{
    const qint64 to_ms = DAY_START_MS + 40'000'000;
    const CurrentHistory::Span before{to_ms - 3'600'000, to_ms};
    // Both ends move by the same second, so the slice width stays at 3 600 000 / 500 = 7200 ms.
    // Were slices counted from the span's start instead of a fixed grid, this step would shift
    // every boundary and pick other extremes.
    const CurrentHistory::Span after{before.from_ms + 1000, before.to_ms + 1000};
    QList<QPointF> earlier = flat(day().trace(0, before, 500, 1000));
    QList<QPointF> later = flat(day().trace(0, after, 500, 1000));
    for (QPointF &point : later)
        point.rx() += 1; // the same instant, one second further back
    // Slices cut by the span's edges differ; everything between them is the same.
    const auto inner = [&](const QList<QPointF> &points) {
        // Leaves out about 100 s at either end, many times the width of a slice, so no slice cut
        // by an edge gets through.
        QList<QPointF> kept;
        for (const QPointF &point : points) {
            if (point.x() > -3500 && point.x() < -100)
                kept << point;
        }
        return kept;
    };
    QCOMPARE(inner(later), inner(earlier));
}

void CurrentHistoryTest::nearest_findsTheClosestRow_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("found");

    // Moments outside the recording give the first or the last row. At 2500 both neighbours are
    // 500 ms away and the earlier wins.
    QTest::newRow("before the first") << qint64(0) << qint64(1000);
    QTest::newRow("exactly on a row") << qint64(2000) << qint64(2000);
    QTest::newRow("nearer the earlier") << qint64(2400) << qint64(2000);
    QTest::newRow("halfway takes the earlier") << qint64(2500) << qint64(2000);
    QTest::newRow("nearer the later") << qint64(2600) << qint64(3000);
    QTest::newRow("after the last") << qint64(99000) << qint64(3000);
}

void CurrentHistoryTest::nearest_findsTheClosestRow()
{
    QFETCH(qint64, ms);
    QFETCH(qint64, found);
    const CurrentHistory history = history_of({{0, 1, 1000}, {0, 2, 2000}, {0, 3, 3000}});
    QCOMPARE(history.nearest(ms)->ms, found);
    // With no rows there is nothing to point to, so a caller has to check for null before reading
    // the result.
    QCOMPARE(CurrentHistory().nearest(ms), nullptr);
}

void CurrentHistoryTest::csv_isExactText_data()
{
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<std::optional<double>>("factor");
    QTest::addColumn<QByteArray>("lines");

    // The export opens with the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding of the Chinese heading. Lines end in CR LF, and the header is there even with no
    // rows.
    const QByteArray header = "\xEF\xBB\xBF" + QStringLiteral("时间,CH1(mV),CH1(mA),CH2(mV),CH2(mA),CH3(mV),"
                                                              "CH3(mA),CH4(mV),CH4(mA)\r\n")
                                                   .toUtf8();
    const QString t1 = QString::number(local_ms(8, 30, 0, 250));
    const QString t2 = QString::number(local_ms(23, 59, 59, 999));
    // clang-format off
    QTest::newRow("nothing recorded") << QStringList{} << std::optional(1.0) << header;
    // A reading of 0 is written as 0 and 0.000, while a channel not read leaves both its cells
    // empty. The commas stay, so columns keep their place.
    QTest::newRow("four channels, then one")
        << QStringList{t1 + " A0 B1100 C2201 D3300", t2 + " B1102"} << std::optional(1.0)
        << header + "2026-12-16T08:30:00.250,0,0.000,1100,1100.000,2201,2201.000,3300,3300.000\r\n"
                    "2026-12-16T23:59:59.999,,,1102,1102.000,,,,\r\n";
    QTest::newRow("two replies of one moment, two lines")
        << QStringList{t1 + " B801", t1 + " A811 B812"} << std::optional(1.0)
        << header + "2026-12-16T08:30:00.250,,,801,801.000,,,,\r\n"
                    "2026-12-16T08:30:00.250,811,811.000,812,812.000,,,,\r\n";
    // 1234 * 0.123 = 151.782, written with three decimals.
    QTest::newRow("factor with decimals") << QStringList{t1 + " A1234"} << std::optional(0.123)
        << header + "2026-12-16T08:30:00.250,1234,151.782,,,,,,\r\n";
    // The reading itself does not depend on the factor, so the mV cell is still filled.
    QTest::newRow("factor not a number leaves mA empty") << QStringList{t1 + " D10"}
        << std::optional<double>() << header + "2026-12-16T08:30:00.250,,,,,,,10,\r\n";
    // clang-format on
}

void CurrentHistoryTest::csv_isExactText()
{
    QFETCH(QStringList, replies);
    QFETCH(std::optional<double>, factor);
    QFETCH(QByteArray, lines);
    CurrentHistory history;
    history.set_factor(factor);
    for (const QString &reply : replies)
        add_reply(history, reply);
    QCOMPARE(history.csv(), lines);
}

void CurrentHistoryTest::factorChange_rescalesTheWholeHistory()
{
    CurrentHistory history = history_of({{0, 100, 1000}, {0, 200, 2000}}, 1.0);
    history.set_factor(2.5);
    history.add({{0, 300}}, 3000);
    // The first two samples were added under a factor of 1.0 and still come out as 100 * 2.5 = 250
    // and 200 * 2.5 = 500, because rows keep the raw reading.
    QCOMPARE(flat(history.trace(0, {0, 3000}, 500, 1000)), (QList<QPointF>{{-2, 250}, {-1, 500}, {0, 750}}));
    QVERIFY(history.csv().contains(",100,250.000,"));
}

void CurrentHistoryTest::clear_forgetsEverythingAndRecordsAnew()
{
    CurrentHistory history = history_of({{0, 100, 5000}, {1, 200, 5000}});
    // Set so that the check after clear can tell a kept gap from the default of 3000.
    history.set_gap(600, 5000);
    const QByteArray empty_export = CurrentHistory().csv();
    history.clear();
    QVERIFY(history.empty());
    QCOMPARE(history.csv(), empty_export);
    QVERIFY(history.trace(0, {0, 10000}, 500, 1000).isEmpty());
    QCOMPARE(history.gap_ms(), 600); // the refresh goes on at its pace

    // A continuation normally joins the last row. After clear it must start a fresh one at its own
    // time, not reach for a row that is gone.
    history.add({{2, 7}}, 6000, true); // nothing left for the continuation to join
    QCOMPARE(rows_of(history), QStringList{"6000:-,-,7,-"});
}

void CurrentHistoryTest::saveCsv_writesUnderAnyNameAndReplacesWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("current.csv");
    QTest::newRow("Chinese and blanks") << QStringLiteral("电流 记录 2026-12-16 .csv");
    QTest::newRow("folder with blanks") << QStringLiteral("测试 目录/电流 记录.csv");
}

void CurrentHistoryTest::saveCsv_writesUnderAnyNameAndReplacesWhole()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    // Only the name with a folder needs this; for the others the directory exists and mkpath
    // simply succeeds.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        // The inner scope closes the file before the export replaces it, so its bytes are on disk
        // and no open handle is in the way.
        QFile old(path); // a longer file from before: nothing of it may remain
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'x'));
    }
    const CurrentHistory history = history_of({{0, 5, local_ms(9, 0, 0, 0)}});

    // An empty optional means success; a failure carries its reason as text.
    QCOMPARE(history.save_csv(path), std::nullopt);

    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), history.csv());
    // The target must be the sole file in its folder, which also shows that saving leaves no
    // temporary file beside it.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
}

void CurrentHistoryTest::saveCsv_unwritablePlace_givesReasonAndLeavesNoFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder does not exist, and saving is expected to fail rather than create it.
    const QString path = dir.filePath(QStringLiteral("没有的目录/电流.csv"));
    const std::optional<QString> failure = history_of({{0, 5, 1000}}).save_csv(path);
    QVERIFY(failure && !failure->isEmpty());
    QVERIFY(!QFile::exists(path));
}

// Runs without a GUI application object, since the history has no widgets and the traces are plain
// point lists.
QTEST_GUILESS_MAIN(CurrentHistoryTest)
#include "current_history_test.moc"
