/*
 * Tests how text from the port, cut at arbitrary places, becomes typed replies and error replies.
 * A Harness records what the reassembler hands over and replaces its timer with a clock the test
 * moves, so the wait for more digits can be checked without real time passing. Table rows cover
 * chosen cuts, exact hand-over times and error replies, while random streams check that cutting
 * changes no update. In the table of cuts, text is appended first, holds are then run out, and
 * only after that is the remaining state read through the probe.
 */
#include "link/protocol.h"
#include "link/reply_reassembler.h"
#include "typed_reply.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

using namespace lc::link;

// What the reassembler keeps between reads: the text waiting to grow into a reply, the function
// code a continuation would belong to, and whether a hold is pending.
namespace lc::link {
struct ReplyReassemblerProbe
{
    static const QString &rx_accum(const ReplyReassembler &r) { return r._rx_accum; }
    static std::optional<QChar> last_prefix(const ReplyReassembler &r) { return r._last_prefix; }
    static bool wide_pending(const ReplyReassembler &r) { return r._wide_pending; }
};
} // namespace lc::link

namespace {

// The text a reply's typed content stands for, zeros included.
QString wire_text(const Reply &reply)
{
    if (reply.global)
        return reply.func + value_field(*reply.global);
    QString text = reply.func;
    // Padding to the digit count that was read brings back leading zeros: value 600 with 4 digits
    // gives 0600, and 0 with 5 digits gives 00000.
    for (const ChannelValue &group : reply.groups)
        text +=
            channel_letter(group.channel) + QString::number(group.value).rightJustified(group.digits, u'0');
    return text;
}

// A reply as the rows list it: its typed content, followed by its text only when the two disagree,
// so every row also checks that the text handed over is the one the content was read from.
QString described(const Reply &reply)
{
    const QString typed = typed_content(reply);
    return reply.text == wire_text(reply) ? typed : typed + QStringLiteral(" from ") + reply.text;
}

// The reassembler with its sink recorded and its hold timer on a clock the test moves.
struct Harness
{
    struct Hold
    {
        int due_ms;
        std::function<void()> callback;
    };
    struct Given
    {
        int at_ms;
        Reply reply;
    };

    int now_ms = 0;
    QList<Given> given;
    // Delays of all holds asked for, kept after a hold has run so that their number can still be
    // checked.
    QList<int> hold_delays;
    std::vector<Hold> holds;
    // Both callbacks capture this, so a Harness must not be copied or moved. The reassembler is
    // declared last because its callbacks use the members above, which are then built before it
    // and destroyed after it.
    ReplyReassembler reassembler{[this](const Reply &reply) {
                                     given.append({now_ms, reply});
                                 },
                                 [this](int ms, std::function<void()> callback) {
                                     // Nothing here cancels a hold: one whose reply has already
                                     // gone out still runs when due, so the reassembler has to
                                     // ignore it.
                                     hold_delays << ms;
                                     holds.push_back({now_ms + ms, std::move(callback)});
                                 }};

    // Runs the holds that fall due up to `ms`, each at its own time.
    void advance_to(int ms)
    {
        const auto earliest = [](const Hold &a, const Hold &b) { return a.due_ms < b.due_ms; };
        // The earliest hold is looked up afresh on each pass because a callback may arm another
        // one, which can move the vector's storage. Of holds due at the same time, the one armed
        // first runs first.
        for (auto due = std::min_element(holds.begin(), holds.end(), earliest);
             due != holds.end() && due->due_ms <= ms;
             due = std::min_element(holds.begin(), holds.end(), earliest)) {
            // The clock is set to the due time first, so replies handed over by the callback are
            // stamped with it and a new hold counts from it.
            now_ms = due->due_ms;
            // Taking the callback out and erasing its entry before the call lets the callback add
            // to holds without disturbing the function being run.
            const std::function<void()> callback = std::move(due->callback);
            holds.erase(due);
            callback();
        }
        now_ms = ms;
    }

    void run_out_holds() { advance_to(now_ms + ReplyReassembler::WIDE_HOLD_MS); }

    QString take_replies()
    {
        QStringList lines;
        for (const Given &one : std::exchange(given, {}))
            lines << described(one.reply);
        return lines.join(QStringLiteral("; "));
    }

    QString remembered() const
    {
        const auto prefix = ReplyReassemblerProbe::last_prefix(reassembler);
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

// The (function, channel, value) updates replies carry; "-" for the channel of a global one.
QStringList updates_of(const QList<Reply> &replies)
{
    // Digit counts and the grouping into replies are left out because cutting changes the
    // grouping: LA0100B0080 may arrive as one reply with two groups or as two replies with one
    // each.
    QStringList updates;
    for (const Reply &reply : replies) {
        if (reply.global)
            updates << update(reply.func, QStringLiteral("-"), *reply.global);
        for (const ChannelValue &group : reply.groups)
            updates << update(reply.func, channel_letter(group.channel), group.value);
    }
    return updates;
}

qint64 random_value(QRandomGenerator &rng, QChar func)
{
    if (!WIDE_FUNCS.contains(func))
        return rng.bounded(10000);
    // Spread wide values over every width from four to eight digits.
    static constexpr qint64 limits[] = {10000, 100000, 1000000, 10000000, TIMER_US_MAX + 1};
    // Picking the limit first makes short values common. A draw straight from 0 to 9999999 would
    // fall below 10000 only once in a thousand.
    return rng.bounded(limits[rng.bounded(5)]);
}

// Adds one reply to the text and, when the reassembler is expected to report it, its updates to
// the list, so both are written from the same random values. Error replies add no update.
void append_reply(QRandomGenerator &rng, ReplyStream &stream)
{
    static const QString all_funcs = BACKFILL_FUNCS + QStringLiteral("XZU");
    static const QString global_funcs = QStringLiteral("FZU");
    const QChar func = all_funcs.at(rng.bounded(all_funcs.size()));
    // X replies go into the text without an update, because the reassembler is expected to drop
    // their groups.
    const bool parsed = (BACKFILL_FUNCS.contains(func) && func != u'X') || func == u'Z';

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
    // Line ends are added only after a complete reply, since one inside a reply breaks it, as the
    // row "CR LF inside a reply" shows. The later cutting may still fall between CR and LF.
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

// Feeds the pieces with no hold running out in between, then lets the holds run out.
QList<Reply> replies_of(const QStringList &pieces)
{
    Harness harness;
    for (const QString &piece : pieces)
        harness.reassembler.append(piece);
    harness.run_out_holds();
    QList<Reply> replies;
    for (const Harness::Given &one : harness.given)
        replies << one.reply;
    return replies;
}

} // namespace

class ReplyReassemblerTest : public QObject
{
    Q_OBJECT

private slots:
    void piecesIn_giveRepliesOut_data();
    void piecesIn_giveRepliesOut();
    void timedPieces_giveRepliesWhenDue_data();
    void timedPieces_giveRepliesWhenDue();
    void holdEnded_nextWideReplyArmsNewHold();
    void errorRepliesIn_giveTypedErrorsInPlace_data();
    void errorRepliesIn_giveTypedErrorsInPlace();
    void sinkThrows_replyIsNotHandedOverAgain();
    void randomCuts_giveSameUpdatesAsWholeStream();
};

// Rows use the form that typed_content produces: L A=100/4 is function L, channel A, value 100
// read from 4 digits, and T =1 is a global value.
void ReplyReassemblerTest::piecesIn_giveRepliesOut_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("afterEachPiece"); // replies given by each piece, "; "-separated
    QTest::addColumn<QString>("whenHoldEnds");
    QTest::addColumn<int>("holds");
    // Function code kept at the end, to which a later group without a code would be added; empty
    // when none is kept.
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("leftWaiting");

    const QString eight = QStringLiteral("A12345678");
    const QString long_held = u'O' + eight.repeated(14) + QStringLiteral("B1234"); // 132 characters
    const QString eight_typed = QStringLiteral(" A=12345678/8");

    // clang-format off
    QTest::newRow("whole reply") << QStringList{"LA0100B0080C0255D0010"}
        << QStringList{"L A=100/4 B=80/4 C=255/4 D=10/4"} << "" << 0 << "L" << "";
    // C02 waits for its last two digits, while groups A and B go out at once. The rest then starts
    // with a bare group, which takes L from the earlier reply.
    QTest::newRow("LA01 | 00B0080C02 | 55D0010") << QStringList{"LA01", "00B0080C02", "55D0010"}
        << QStringList{"", "L A=100/4 B=80/4", "L C=255/4 D=10/4"} << "" << 0 << "L" << "";
    QTest::newRow("T00 | 01 global forgets code") << QStringList{"T00", "01"}
        << QStringList{"", "T =1"} << "" << 0 << "" << "";
    // O values may have up to eight digits, so 0600 could be the start of 06001234. The reply is
    // withheld until the hold ends.
    QTest::newRow("OA0600 held") << QStringList{"OA0600"}
        << QStringList{""} << "O A=600/4" << 1 << "O" << "";
    QTest::newRow("OA0600 | 1234 eight digits") << QStringList{"OA0600", "1234"}
        << QStringList{"", "O A=6001234/8"} << "" << 1 << "O" << "";
    QTest::newRow("OA0600 | B0600 one hold") << QStringList{"OA0600", "B0600"}
        << QStringList{"", ""} << "O A=600/4 B=600/4" << 1 << "O" << "";
    // Text of another function shows that the O value is complete, so both O groups go out
    // together and P starts a second hold.
    QTest::newRow("OA0600 | B0600 | PA1234 own hold for P") << QStringList{"OA0600", "B0600", "PA1234"}
        << QStringList{"", "", "O A=600/4 B=600/4"} << "P A=1234/4" << 2 << "P" << "";
    QTest::newRow("OA0600 | LA0001 ends hold") << QStringList{"OA0600", "LA0001"}
        << QStringList{"", "O A=600/4; L A=1/4"} << "" << 1 << "L" << "";
    QTest::newRow("OA12345 held") << QStringList{"OA12345"}
        << QStringList{""} << "O A=12345/5" << 1 << "O" << "";
    QTest::newRow("OA12345 | 678") << QStringList{"OA12345", "678"}
        << QStringList{"", "O A=12345678/8"} << "" << 1 << "O" << "";
    // The letter B closes group A, so A goes out with no hold. B alone has no digits yet and arms
    // nothing; the single hold begins with B12345 and is overtaken by the final three digits.
    QTest::newRow("OA0600B | 12345 | 678") << QStringList{"OA0600B", "12345", "678"}
        << QStringList{"O A=600/4", "", "O B=12345678/8"} << "" << 1 << "O" << "";
    QTest::newRow("OA0600B | 1234 continuation held") << QStringList{"OA0600B", "1234"}
        << QStringList{"O A=600/4", ""} << "O B=1234/4" << 1 << "O" << "";
    QTest::newRow("PA0600B0600C0600D06 | 00") << QStringList{"PA0600B0600C0600D06", "00"}
        << QStringList{"P A=600/4 B=600/4 C=600/4", ""} << "P D=600/4" << 1 << "P" << "";
    QTest::newRow("OA30000000 not held") << QStringList{"OA30000000"}
        << QStringList{"O A=30000000/8"} << "" << 0 << "O" << "";
    // Without a channel letter only four digits are taken, even for a wide function, and 5678 is
    // dropped as noise.
    QTest::newRow("O12345678 global") << QStringList{"O12345678"}
        << QStringList{"O =1234"} << "" << 0 << "" << "";
    QTest::newRow("LA01000200 wide group") << QStringList{"LA01000200"}
        << QStringList{"L A=1000200/8"} << "" << 0 << "L" << "";
    // The digit count has to survive because the dispatcher treats 0000 as on and 00000 as off.
    QTest::newRow("WA00000 digit count kept") << QStringList{"WA00000B0000"}
        << QStringList{"W A=0/5 B=0/4"} << "" << 0 << "W" << "";
    QTest::newRow("LAXXXX clears code") << QStringList{"LA0100", "LAXXXX"}
        << QStringList{"L A=100/4", ""} << "" << 0 << "" << "";
    QTest::newRow("LA0100BXXXX") << QStringList{"LA0100BXXXX"}
        << QStringList{"L A=100/4"} << "" << 0 << "" << "";
    QTest::newRow("LA0255 | XA0001 X groups dropped") << QStringList{"LA0255", "XA0001"}
        << QStringList{"L A=255/4", ""} << "" << 0 << "" << "";
    // Z leaves the remembered L in place, so B0100 still counts as an L group. A global T, X
    // groups and error replies clear it.
    QTest::newRow("LA0255 | Z0004 | B0100 Z keeps code") << QStringList{"LA0255", "Z0004", "B0100"}
        << QStringList{"L A=255/4", "Z =4", "L B=100/4"} << "" << 0 << "L" << "";
    QTest::newRow("Z0 | 004") << QStringList{"Z0", "004"}
        << QStringList{"", "Z =4"} << "" << 0 << "" << "";
    QTest::newRow("Z alone waits") << QStringList{"Z"}
        << QStringList{""} << "" << 0 << "" << "Z";
    QTest::newRow("Z00045 four digits") << QStringList{"Z00045"}
        << QStringList{"Z =4"} << "" << 0 << "" << "";
    // Z takes no channel groups, so only its letter is dropped and A0100 is read as a group of the
    // remembered L.
    QTest::newRow("LA0255 | ZA0100 Z dropped") << QStringList{"LA0255", "ZA0100"}
        << QStringList{"L A=255/4", "L A=100/4"} << "" << 0 << "L" << "";
    QTest::newRow("LA0255 | ZXXXX | B0100") << QStringList{"LA0255", "ZXXXX", "B0100"}
        << QStringList{"L A=255/4", "", ""} << "" << 0 << "" << "";
    QTest::newRow("GA0100 | T0001 | B0100") << QStringList{"GA0100", "T0001", "B0100"}
        << QStringList{"G A=100/4", "T =1", ""} << "" << 0 << "" << "";
    QTest::newRow("U+FFFD between replies") << QStringList{QStringLiteral("LA0100\uFFFDB0200")}
        << QStringList{"L A=100/4; L B=200/4"} << "" << 0 << "L" << "";
    QTest::newRow("CR LF between pieces") << QStringList{"LA0100\r\n", "B0200"}
        << QStringList{"L A=100/4", "L B=200/4"} << "" << 0 << "L" << "";
    // The line end separates LA01 from 00, and neither half can be used alone, so nothing is given
    // and nothing stays waiting.
    QTest::newRow("CR LF inside a reply") << QStringList{"LA01\r\n", "00"}
        << QStringList{"", ""} << "" << 0 << "" << "";
    QTest::newRow("LA01 | LA0100") << QStringList{"LA01", "LA0100"}
        << QStringList{"", "L A=100/4"} << "" << 0 << "L" << "";
    QTest::newRow("lower-case lA0100") << QStringList{"lA0100"}
        << QStringList{""} << "" << 0 << "" << "";
    QTest::newRow("noise before reply") << QStringList{"#S12 \x01?LA0100"}
        << QStringList{"L A=100/4"} << "" << 0 << "L" << "";
    // The T ends the held reply early. T0 must then outlast the O hold that is still to run, so it
    // is expected to be left waiting.
    QTest::newRow("partial waits past the hold") << QStringList{"OA0600", "B0600T0"}
        << QStringList{"", "O A=600/4 B=600/4"} << "" << 1 << "O" << "T0";
    // Cutting to the last 64 characters removes the O. What is left is 45678, then six groups of
    // nine characters, then B1234: 5 + 54 + 5. The digits without a letter are dropped, and the
    // groups join P, the code remembered from the first piece. The space after PA0001 ends that
    // reply without a hold.
    QTest::newRow("long held reply cut to 64") << QStringList{"PA0001 ", long_held}
        << QStringList{"P A=1/4", ""} << u'P' + eight_typed.repeated(6) + QStringLiteral(" B=1234/4")
        << 1 << "P" << "";
    // clang-format on
}

void ReplyReassemblerTest::piecesIn_giveRepliesOut()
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
        given << harness.take_replies();
    }
    QCOMPARE(given, afterEachPiece);
    QCOMPARE(harness.hold_delays, QList<int>(holds, ReplyReassembler::WIDE_HOLD_MS));

    harness.run_out_holds();
    QCOMPARE(harness.take_replies(), whenHoldEnds);
    QVERIFY(!ReplyReassemblerProbe::wide_pending(harness.reassembler));
    QCOMPARE(harness.remembered(), remembered);
    QCOMPARE(ReplyReassemblerProbe::rx_accum(harness.reassembler), leftWaiting);
}

// Times are written for a hold of 120 ms, so changing WIDE_HOLD_MS means rewriting them. In the
// first row the O hold armed at 0 would end at 120, but L overtakes it at 40; OB20000 then has its
// own hold until 160, and 039 at 150 still completes the value.
void ReplyReassemblerTest::timedPieces_giveRepliesWhenDue_data()
{
    QTest::addColumn<QStringList>("arrivals"); // "ms text", or "ms flush" for the owner's flush
    QTest::addColumn<QStringList>("given");    // "ms reply"

    // clang-format off
    QTest::newRow("wide value begun under an earlier hold is kept whole")
        << QStringList{"0 OA0600", "40 LA0001", "40 OB20000", "150 039"}
        << QStringList{"40 O A=600/4", "40 L A=1/4", "150 O B=20000039/8"};
    QTest::newRow("value held after a release waits a full hold")
        << QStringList{"0 OA0600", "40 LA0001", "40 OB2000"}
        << QStringList{"40 O A=600/4", "40 L A=1/4", "160 O B=2000/4"};
    // B0700C at 50 releases A and B, since the C shows that both are complete. C0800 is held at 60
    // and goes out at 180; the old hold due at 120 must not release it.
    QTest::newRow("continuation held after a release waits a full hold")
        << QStringList{"0 PA0600", "50 B0700C", "60 0800"}
        << QStringList{"50 P A=600/4 B=700/4", "180 P C=800/4"};
    QTest::newRow("flush ends the hold")
        << QStringList{"0 OA0600", "30 flush", "40 OB2000"}
        << QStringList{"30 O A=600/4", "160 O B=2000/4"};
    // New groups do not restart the hold, so the reply goes out at 120 although the last group
    // came at 100. This bounds the delay of a reply that keeps growing.
    QTest::newRow("growing value keeps its first hold")
        << QStringList{"0 OA0600", "60 B0600", "100 C0600"}
        << QStringList{"120 O A=600/4 B=600/4 C=600/4"};
    // clang-format on
}

void ReplyReassemblerTest::timedPieces_giveRepliesWhenDue()
{
    QFETCH(QStringList, arrivals);
    QFETCH(QStringList, given);

    Harness harness;
    for (const QString &arrival : arrivals) {
        // Holds due at or before the arrival run first, so text that arrives at the very moment a
        // hold ends comes too late to join it.
        harness.advance_to(arrival.section(u' ', 0, 0).toInt());
        const QString text = arrival.section(u' ', 1);
        if (text == u"flush")
            harness.reassembler.flush();
        else
            harness.reassembler.append(text);
    }
    harness.advance_to(harness.now_ms + 10 * ReplyReassembler::WIDE_HOLD_MS);

    QStringList timed;
    for (const Harness::Given &one : harness.given)
        timed << QStringLiteral("%1 %2").arg(one.at_ms).arg(described(one.reply));
    QCOMPARE(timed, given);
    QVERIFY(!ReplyReassemblerProbe::wide_pending(harness.reassembler));
}

void ReplyReassemblerTest::holdEnded_nextWideReplyArmsNewHold()
{
    Harness harness;
    harness.reassembler.append(QStringLiteral("OA0600"));
    harness.run_out_holds();
    QCOMPARE(harness.take_replies(), QStringLiteral("O A=600/4"));

    harness.reassembler.append(QStringLiteral("PB0700"));
    // A second hold is armed only if the end of the first cleared the pending mark; otherwise
    // PB0700 would wait without a timer.
    QCOMPARE(harness.hold_delays.size(), 2);
    harness.run_out_holds();
    QCOMPARE(harness.take_replies(), QStringLiteral("P B=700/4"));
}

void ReplyReassemblerTest::errorRepliesIn_giveTypedErrorsInPlace_data()
{
    QTest::addColumn<QStringList>("pieces"); // consecutive reads of the port
    QTest::addColumn<QStringList>("given");  // replies and error replies ("error" lines) in order

    // clang-format off
    QTest::newRow("channel refused") << QStringList{"LAXXXX"}
        << QStringList{"error L refused A from LAXXXX"};
    // The good group appears twice: as a normal reply and again inside the error, which lists what
    // was carried out before B was refused.
    QTest::newRow("groups carried out before the fault") << QStringList{"LA0100BXXXX"}
        << QStringList{"L A=100/4", "error L A=100/4 refused B from LA0100BXXXX"};
    QTest::newRow("channel the controller lacks") << QStringList{"LEXXXX"}
        << QStringList{"error L refused E from LEXXXX"};
    QTest::newRow("letter on a global function") << QStringList{"FAXXXX"}
        << QStringList{"error F refused A from FAXXXX"};
    QTest::newRow("global refused") << QStringList{"ZXXXX"} << QStringList{"error Z from ZXXXX"};
    QTest::newRow("software trigger refused") << QStringList{"XXXXX"} << QStringList{"error X from XXXXX"};
    QTest::newRow("global after a global reply") << QStringList{"T0001FXXXX"}
        << QStringList{"T =1", "error F from FXXXX"};
    QTest::newRow("global after channel groups") << QStringList{"LA0010FXXXX"}
        << QStringList{"L A=10/4", "error F from FXXXX"};
    QTest::newRow("global after groups, in its own read") << QStringList{"LA0255", "TXXXX"}
        << QStringList{"L A=255/4", "error T from TXXXX"};
    QTest::newRow("count refused after groups") << QStringList{"LA0255", "ZX", "XXX"}
        << QStringList{"L A=255/4", "error Z from ZXXXX"};
    // The first X is the function code and the other four are the mark, which is why five are
    // needed here.
    QTest::newRow("software trigger refused after groups") << QStringList{"LA0100XXXXX"}
        << QStringList{"L A=100/4", "error X from XXXXX"};
    QTest::newRow("global after a stray letter") << QStringList{"SFXXXX"}
        << QStringList{"error F from FXXXX"};
    QTest::newRow("between good replies") << QStringList{"T0001LBXXXXGA0100"}
        << QStringList{"T =1", "error L refused B from LBXXXX", "G A=100/4"};
    // LA0100 is given out with the second piece, yet the error still quotes the full text, so the
    // reassembler has to recall groups it has already handed over.
    QTest::newRow("split in the mark") << QStringList{"LA01", "00BXX", "XX"}
        << QStringList{"L A=100/4", "error L A=100/4 refused B from LA0100BXXXX"};
    QTest::newRow("split after the code") << QStringList{"Z", "XXXX"} << QStringList{"error Z from ZXXXX"};
    QTest::newRow("noise around") << QStringList{"\r\n#~GCXXXX ab"}
        << QStringList{"error G refused C from GCXXXX"};
    QTest::newRow("two in one read") << QStringList{"LAXXXXWBXXXX"}
        << QStringList{"error L refused A from LAXXXX", "error W refused B from WBXXXX"};
    QTest::newRow("fifth X makes no second") << QStringList{"LAXXXXX"}
        << QStringList{"error L refused A from LAXXXX"};
    QTest::newRow("good replies only") << QStringList{"LA0100B0080", "T0002"}
        << QStringList{"L A=100/4 B=80/4", "T =2"};
    QTest::newRow("mark without a code") << QStringList{"0100XXXX"} << QStringList{};
    // clang-format on
}

void ReplyReassemblerTest::errorRepliesIn_giveTypedErrorsInPlace()
{
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, given);

    QStringList seen;
    // Both sinks write to one list, so the order between replies and errors is checked too. The
    // timer callback is discarded, so rows must not depend on a hold ending.
    ReplyReassembler reassembler([&](const Reply &reply) { seen << typed_content(reply); },
                                 [](int, std::function<void()>) {},
                                 [&](const ErrorReply &error) {
                                     Reply done{error.func, std::nullopt, error.carried_out, {}, false};
                                     QString line = QStringLiteral("error ") + typed_content(done);
                                     if (error.refused_channel)
                                         line += QStringLiteral(" refused ") + *error.refused_channel;
                                     seen << line + QStringLiteral(" from ") + error.text;
                                 });
    for (const QString &piece : pieces)
        reassembler.append(piece);
    QCOMPARE(seen, given);
}

void ReplyReassemblerTest::sinkThrows_replyIsNotHandedOverAgain()
{
    QStringList replies;
    ReplyReassembler reassembler(
        [&](const Reply &reply) {
            replies << typed_content(reply);
            if (reply.func == u'L')
                throw std::runtime_error("control failed");
        },
        [](int, std::function<void()>) {});

    // The exception leaves append while GA0 is still incomplete. LA0100 must already be removed
    // and GA0 kept, so that 100 completes GA0100 and gives just one more reply.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, reassembler.append(QStringLiteral("LA0100GA0")));
    reassembler.append(QStringLiteral("100"));
    QCOMPARE(replies, QStringList({"L A=100/4", "G A=100/4"}));
}

void ReplyReassemblerTest::randomCuts_giveSameUpdatesAsWholeStream()
{
    // Fixed seeds give the same 3 times 1000 streams on every run. Rounds share one generator, so
    // a failing round comes up again only after the rounds before it, or by feeding the pieces
    // shown in the context.
    for (const quint32 seed : {1u, 7u, 20240611u}) {
        QRandomGenerator rng(seed);
        for (int round = 0; round < 1000; ++round) {
            const ReplyStream stream = random_stream(rng);
            const QStringList pieces = random_pieces(rng, stream.text);
            const QStringList whole = updates_of(replies_of({stream.text}));
            const QStringList cut = updates_of(replies_of(pieces));
            const QString context =
                QStringLiteral("seed %1 round %2: %3").arg(seed).arg(round).arg(pieces.join(u'|'));
            // The whole text is checked against the generator's own list first, so a failure of
            // the next check points to the cutting and not to the parsing.
            QVERIFY2(whole == stream.updates, qPrintable(context));
            QVERIFY2(cut == whole, qPrintable(context));
        }
    }
}

QTEST_GUILESS_MAIN(ReplyReassemblerTest)
#include "reply_reassembler_test.moc"
