#include "link/protocol.h"
#include "link/reply_reassembler.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <vector>

using namespace lc::link;

namespace {

// The reassembler with its sink and hold timer recorded; the timer fires only when a test says so.
struct Harness
{
    QStringList segments;
    QList<int> hold_delays;
    std::vector<std::function<void()>> pending_holds;
    ReplyReassembler reassembler{[this](const QString &segment) { segments << segment; },
                                 [this](int ms, std::function<void()> callback) {
                                     hold_delays << ms;
                                     pending_holds.push_back(std::move(callback));
                                 }};

    QString take_segments()
    {
        const QString joined = segments.join(u' ');
        segments.clear();
        return joined;
    }

    void fire_holds()
    {
        const auto due = std::exchange(pending_holds, {});
        for (const auto &callback : due)
            callback();
    }

    QString remembered() const
    {
        const auto prefix = reassembler.last_prefix();
        return prefix ? QString(*prefix) : QString();
    }
};

// A stream of replies as the controller could send them, with the updates they stand for.
struct ReplyStream
{
    QString text;
    QStringList updates;
};

QString update(QChar func, const QString &channel, qint64 value)
{
    return func + QLatin1Char(':') + channel + QLatin1Char('=') + QString::number(value);
}

// The (function, channel, value) updates a segment carries; "-" for the channel of a global one.
QStringList updates_of(const QStringList &segments)
{
    static const QRegularExpression group(QStringLiteral("([A-D])([0-9]{4,8})"));
    QStringList updates;
    for (const QString &segment : segments) {
        const QStringView body = QStringView(segment).sliced(1);
        if (body.front().isDigit()) {
            updates << update(segment.front(), QStringLiteral("-"), body.toLongLong());
            continue;
        }
        for (auto it = group.globalMatch(body); it.hasNext();) {
            const auto match = it.next();
            updates << update(segment.front(), match.captured(1), match.captured(2).toLongLong());
        }
    }
    return updates;
}

qint64 random_value(QRandomGenerator &rng, QChar func)
{
    if (!WIDE_FUNCS.contains(func))
        return rng.bounded(10000);
    // Spread wide values over every width from four to eight digits.
    static constexpr qint64 limits[] = {10000, 100000, 1000000, 10000000, TIMER_US_MAX + 1};
    return rng.bounded(limits[rng.bounded(5)]);
}

void append_reply(QRandomGenerator &rng, ReplyStream &stream)
{
    static const QString all_funcs = BACKFILL_FUNCS + QStringLiteral("XZU");
    static const QString global_funcs = QStringLiteral("FZU");
    const QChar func = all_funcs.at(rng.bounded(all_funcs.size()));
    const bool parsed = BACKFILL_FUNCS.contains(func) && func != u'X';

    if (rng.bounded(10) == 0) { // error reply, with or without a channel letter, E included
        const QString letter = rng.bounded(2) ? QString(QChar(u'A' + rng.bounded(5))) : QString();
        stream.text += func + letter + QStringLiteral("XXXX");
    } else if (global_funcs.contains(func) || (func == u'T' && rng.bounded(3) == 0)) {
        const qint64 value = rng.bounded(10000);
        stream.text += func + value_field(value);
        if (parsed)
            stream.updates << update(func, QStringLiteral("-"), value);
    } else {
        const bool all_channels = rng.bounded(2);
        const int first = all_channels ? 0 : rng.bounded(CHANNEL_COUNT);
        const int last = all_channels ? CHANNEL_COUNT - 1 : first;
        stream.text += func;
        for (int idx = first; idx <= last; ++idx) {
            const qint64 value = random_value(rng, func);
            stream.text += channel_letter(idx) + value_field(value);
            if (parsed)
                stream.updates << update(func, channel_letter(idx), value);
        }
    }
    if (rng.bounded(20) == 0)
        stream.text += QStringLiteral("\r\n");
}

ReplyStream random_stream(QRandomGenerator &rng)
{
    ReplyStream stream;
    const int replies = 1 + rng.bounded(30);
    for (int i = 0; i < replies; ++i)
        append_reply(rng, stream);
    return stream;
}

QStringList random_pieces(QRandomGenerator &rng, const QString &text)
{
    QStringList pieces;
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype length = 1 + rng.bounded(24);
        pieces << text.mid(pos, length);
        pos += length;
    }
    return pieces;
}

// Feeds the pieces with no hold firing in between, then lets the last hold end.
QStringList segments_of(const QStringList &pieces)
{
    Harness harness;
    for (const QString &piece : pieces)
        harness.reassembler.append(piece);
    harness.fire_holds();
    return harness.segments;
}

} // namespace

class ReplyReassemblerTest : public QObject
{
    Q_OBJECT

private slots:
    void piecesIn_giveSegmentsOut_data();
    void piecesIn_giveSegmentsOut();
    void holdEnded_nextWideReplyArmsNewHold();
    void sinkThrows_segmentIsNotHandedOverAgain();
    void randomCuts_giveSameUpdatesAsWholeStream();
};

void ReplyReassemblerTest::piecesIn_giveSegmentsOut_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("afterEachPiece"); // segments given by each piece, space-separated
    QTest::addColumn<QString>("whenHoldEnds");
    QTest::addColumn<int>("holds");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("leftWaiting");

    const QString eight = QStringLiteral("A12345678");
    const QString long_held = u'O' + eight.repeated(14) + QStringLiteral("B1234"); // 132 characters

    // clang-format off
    QTest::newRow("whole reply") << QStringList{"LA0100B0080C0255D0010"}
        << QStringList{"LA0100B0080C0255D0010"} << "" << 0 << "L" << "";
    QTest::newRow("LA01 | 00B0080C02 | 55D0010") << QStringList{"LA01", "00B0080C02", "55D0010"}
        << QStringList{"", "LA0100B0080", "LC0255D0010"} << "" << 0 << "L" << "";
    QTest::newRow("T00 | 01 global forgets code") << QStringList{"T00", "01"}
        << QStringList{"", "T0001"} << "" << 0 << "" << "";
    QTest::newRow("OA0600 held") << QStringList{"OA0600"}
        << QStringList{""} << "OA0600" << 1 << "O" << "";
    QTest::newRow("OA0600 | 1234 eight digits") << QStringList{"OA0600", "1234"}
        << QStringList{"", "OA06001234"} << "" << 1 << "O" << "";
    QTest::newRow("OA0600 | B0600 one hold") << QStringList{"OA0600", "B0600"}
        << QStringList{"", ""} << "OA0600B0600" << 1 << "O" << "";
    QTest::newRow("OA0600 | B0600 | PA1234 no second hold") << QStringList{"OA0600", "B0600", "PA1234"}
        << QStringList{"", "", "OA0600B0600"} << "PA1234" << 1 << "P" << "";
    QTest::newRow("OA0600 | LA0001 ends hold") << QStringList{"OA0600", "LA0001"}
        << QStringList{"", "OA0600 LA0001"} << "" << 1 << "L" << "";
    QTest::newRow("OA12345 held") << QStringList{"OA12345"}
        << QStringList{""} << "OA12345" << 1 << "O" << "";
    QTest::newRow("OA12345 | 678") << QStringList{"OA12345", "678"}
        << QStringList{"", "OA12345678"} << "" << 1 << "O" << "";
    QTest::newRow("OA0600B | 12345 | 678") << QStringList{"OA0600B", "12345", "678"}
        << QStringList{"OA0600", "", "OB12345678"} << "" << 1 << "O" << "";
    QTest::newRow("OA0600B | 1234 continuation held") << QStringList{"OA0600B", "1234"}
        << QStringList{"OA0600", ""} << "OB1234" << 1 << "O" << "";
    QTest::newRow("PA0600B0600C0600D06 | 00") << QStringList{"PA0600B0600C0600D06", "00"}
        << QStringList{"PA0600B0600C0600", ""} << "PD0600" << 1 << "P" << "";
    QTest::newRow("OA30000000 not held") << QStringList{"OA30000000"}
        << QStringList{"OA30000000"} << "" << 0 << "O" << "";
    QTest::newRow("O12345678 global") << QStringList{"O12345678"}
        << QStringList{"O1234"} << "" << 0 << "" << "";
    QTest::newRow("LA01000200 wide group") << QStringList{"LA01000200"}
        << QStringList{"LA01000200"} << "" << 0 << "L" << "";
    QTest::newRow("LAXXXX clears code") << QStringList{"LA0100", "LAXXXX"}
        << QStringList{"LA0100", ""} << "" << 0 << "" << "";
    QTest::newRow("LA0100BXXXX") << QStringList{"LA0100BXXXX"}
        << QStringList{"LA0100"} << "" << 0 << "" << "";
    QTest::newRow("LA0255 | XA0001 X groups dropped") << QStringList{"LA0255", "XA0001"}
        << QStringList{"LA0255", ""} << "" << 0 << "" << "";
    QTest::newRow("LA0255 | Z0004 | B0100") << QStringList{"LA0255", "Z0004", "B0100"}
        << QStringList{"LA0255", "", "LB0100"} << "" << 0 << "L" << "";
    QTest::newRow("GA0100 | T0001 | B0100") << QStringList{"GA0100", "T0001", "B0100"}
        << QStringList{"GA0100", "T0001", ""} << "" << 0 << "" << "";
    QTest::newRow("U+FFFD between replies") << QStringList{QStringLiteral("LA0100\uFFFDB0200")}
        << QStringList{"LA0100 LB0200"} << "" << 0 << "L" << "";
    QTest::newRow("CR LF between pieces") << QStringList{"LA0100\r\n", "B0200"}
        << QStringList{"LA0100", "LB0200"} << "" << 0 << "L" << "";
    QTest::newRow("CR LF inside a reply") << QStringList{"LA01\r\n", "00"}
        << QStringList{"", ""} << "" << 0 << "" << "";
    QTest::newRow("LA01 | LA0100") << QStringList{"LA01", "LA0100"}
        << QStringList{"", "LA0100"} << "" << 0 << "L" << "";
    QTest::newRow("lower-case lA0100") << QStringList{"lA0100"}
        << QStringList{""} << "" << 0 << "" << "";
    QTest::newRow("noise before reply") << QStringList{"#S12 \x01?LA0100"}
        << QStringList{"LA0100"} << "" << 0 << "L" << "";
    QTest::newRow("partial waits past the hold") << QStringList{"OA0600", "B0600T0"}
        << QStringList{"", "OA0600B0600"} << "" << 1 << "O" << "T0";
    QTest::newRow("long held reply cut to 64") << QStringList{"PA0001 ", long_held}
        << QStringList{"PA0001", ""} << u'P' + eight.repeated(6) + QStringLiteral("B1234") << 1 << "P" << "";
    // clang-format on
}

void ReplyReassemblerTest::piecesIn_giveSegmentsOut()
{
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, afterEachPiece);
    QFETCH(QString, whenHoldEnds);
    QFETCH(int, holds);
    QFETCH(QString, remembered);
    QFETCH(QString, leftWaiting);

    Harness harness;
    QStringList given;
    for (const QString &piece : pieces) {
        harness.reassembler.append(piece);
        given << harness.take_segments();
    }
    QCOMPARE(given, afterEachPiece);
    QCOMPARE(harness.hold_delays, QList<int>(holds, ReplyReassembler::WIDE_HOLD_MS));

    harness.fire_holds();
    QCOMPARE(harness.take_segments(), whenHoldEnds);
    QVERIFY(!harness.reassembler.wide_pending());
    QCOMPARE(harness.remembered(), remembered);
    QCOMPARE(harness.reassembler.rx_accum(), leftWaiting);
}

void ReplyReassemblerTest::holdEnded_nextWideReplyArmsNewHold()
{
    Harness harness;
    harness.reassembler.append(QStringLiteral("OA0600"));
    harness.fire_holds();
    QCOMPARE(harness.take_segments(), QStringLiteral("OA0600"));

    harness.reassembler.append(QStringLiteral("PB0700"));
    QCOMPARE(harness.hold_delays.size(), 2);
    harness.fire_holds();
    QCOMPARE(harness.take_segments(), QStringLiteral("PB0700"));
}

void ReplyReassemblerTest::sinkThrows_segmentIsNotHandedOverAgain()
{
    QStringList segments;
    ReplyReassembler reassembler(
        [&](const QString &segment) {
            segments << segment;
            if (segment.startsWith(u'L'))
                throw std::runtime_error("control failed");
        },
        [](int, std::function<void()>) {});

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, reassembler.append(QStringLiteral("LA0100GA0")));
    reassembler.append(QStringLiteral("100"));
    QCOMPARE(segments, QStringList({"LA0100", "GA0100"}));
}

void ReplyReassemblerTest::randomCuts_giveSameUpdatesAsWholeStream()
{
    for (const quint32 seed : {1u, 7u, 20240611u}) {
        QRandomGenerator rng(seed);
        for (int round = 0; round < 1000; ++round) {
            const ReplyStream stream = random_stream(rng);
            const QStringList pieces = random_pieces(rng, stream.text);
            const QStringList whole = updates_of(segments_of({stream.text}));
            const QStringList cut = updates_of(segments_of(pieces));
            const QString context =
                QStringLiteral("seed %1 round %2: %3").arg(seed).arg(round).arg(pieces.join(u'|'));
            QVERIFY2(whole == stream.updates, qPrintable(context));
            QVERIFY2(cut == whole, qPrintable(context));
        }
    }
}

QTEST_GUILESS_MAIN(ReplyReassemblerTest)
#include "reply_reassembler_test.moc"
