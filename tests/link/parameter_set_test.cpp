/*
 * Checks that controller parameters survive the way from reported values to a JSON file and back,
 * and that a bad file is refused with a full list of problems. Test tables hold short text steps,
 * which small helpers turn either into a reported controller state or into an expected parameter
 * set, so both sides of a comparison are written alike. The tests then run the library's
 * conversion, parsing, comparing and frame-building functions on them. Problems and differences
 * are flattened to text lines first, so a failed comparison shows readable content. Tests build
 * their own state and share only constants, so they need no particular order.
 */
#include "link/controller_state.h"
#include "link/parameter_set.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace lc::link;
using namespace Qt::StringLiterals;

namespace {

// Values are written "LA=100" for channel A's brightness and "F=1" for a whole-controller value,
// as the controller numbers them (W: 0 on, 1 off).
struct Value
{
    // A channel of -1 marks a whole-controller value; the helpers below branch on channel < 0, so
    // the default must stay negative.
    QChar func;
    int channel = -1;
    qint64 number = 0;
};

// Splits one step into its parts: "LA=100" becomes function L, channel 0, number 100, while "F=1"
// becomes function F, channel -1, number 1.
Value value_of(const QString &step)
{
    // The channel letter is optional and limited to A to D, and the number takes digits only, so
    // "LE=1" and "LA=-1" do not match. Being static, the pattern is compiled once for all steps.
    static const QRegularExpression form(QStringLiteral("^(.)([A-D]?)=(\\d+)$"));
    const QRegularExpressionMatch match = form.match(step);
    // A typing error in a table ends the whole run here; carrying on with a default value could
    // let a wrong row pass.
    if (!match.hasMatch())
        qFatal("bad value in a test table: %s", qPrintable(step));
    const QString letter = match.captured(2);
    return {match.captured(1).front(), letter.isEmpty() ? -1 : channel_index(letter.front()),
            match.captured(3).toLongLong()};
}

// Feeds the steps into the state in list order, as if the controller had answered with them. No
// range check happens here, so a table can report values that a file must not hold, such as
// "LA=256".
void report(ControllerState &state, const QStringList &steps)
{
    for (const QString &step : steps) {
        const Value value = value_of(step);
        if (value.channel < 0)
            state.report_global(value.func, value.number);
        else
            state.report_channel(value.func, value.channel, value.number);
    }
}

// Builds the set a test expects or writes. Values are stored unfiltered, and what no step names
// stays unset, which differs from being 0 or off.
ParameterSet set_of(const QStringList &steps)
{
    ParameterSet set;
    for (const QString &step : steps) {
        const Value value = value_of(step);
        // Any step without a channel letter lands in the fan, whatever its function, so tables
        // meant for a set may use only F there. The number shrinks to on or off: "F=2" and "F=1"
        // build equal sets.
        if (value.channel < 0)
            set.fan = value.number != 0;
        else
            set.channels[value.channel][value.func] = value.number;
    }
    return set;
}

// Gives "field: reason" for each problem, in the order found. A problem with the file as a whole
// has an empty field, so its line starts with ": ".
QStringList described(const QList<Problem> &problems)
{
    QStringList lines;
    for (const Problem &problem : problems)
        lines << problem.field + QStringLiteral(": ") + problem.reason;
    return lines;
}

// Gives lines such as "B.debounce_ms: 未读取 -> 20 differs", with the controller's value before the
// file's. The fan row has no channel and so no "B." in front.
QStringList described(const QList<Difference> &rows)
{
    QStringList lines;
    for (const Difference &row : rows) {
        const QString where = row.channel ? channel_letter(*row.channel) + QLatin1Char('.') : QString();
        // All five texts go into one arg() call, which replaces the markers in a single pass;
        // chained calls would also replace a "%1" that came in with a value.
        lines << QStringLiteral("%1%2: %3 -> %4%5")
                     .arg(where, row.field, row.controller_value, row.file_value,
                          row.differs ? QStringLiteral(" differs") : QString());
    }
    return lines;
}

// A valid file around the given members, which come after the three that every file needs.
QByteArray document(const QByteArray &members)
{
    // The fixed part ends in a comma, so the members must not be empty. They must also include
    // "channels" if the file is to be accepted, as that is the fourth required member.
    return R"({"format": "light-controller-parameters", "version": 1, "channel_count": 4, )" + members + "}";
}

// Puts the members into channel B, which is why the problems expected from these rows begin with
// "channels.B.".
QByteArray one_channel(const QByteArray &members)
{
    return document(R"("channels": {"B": {)" + members + "}}");
}

// A fixed offset of +08:00 instead of local time keeps the expected text the same in whatever time
// zone the tests run.
const QDateTime SAVED_AT(QDate(2024, 5, 1), QTime(10, 0), Qt::OffsetFromUTC, 8 * 3600);

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row.
class ParameterSetTest : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldKnown_roundTripsThroughFile();
    void fromState_keepsOnlyWhatFileCanHold_data();
    void fromState_keepsOnlyWhatFileCanHold();
    void toJson_smallSet_givesExactText();
    void toJson_savedAt_hasExplicitOffset_data();
    void toJson_savedAt_hasExplicitOffset();
    void savedFromState_acceptedByThatController_data();
    void savedFromState_acceptedByThatController();
    void parse_goodFile_givesSetAndHeader();
    void parse_badFile_refusedWithEveryProblem_data();
    void parse_badFile_refusedWithEveryProblem();
    void againstController_data();
    void againstController();
    void compare_data();
    void compare();
    void writeFrames_data();
    void writeFrames();
    void save_pathWithChineseAndBlanks_loadsBack();
    void save_unwritablePath_givesReason();
    void load_missingFile_givesSystemReason();
    void load_oversizedFile_refused();
};

// Takes a state with every storable value through from_state, to_json and parse_parameter_set, and
// expects the same set at the end. A field that is lost, renamed or swapped on the way breaks the
// final comparison.
void ParameterSetTest::everyFieldKnown_roundTripsThroughFile()
{
    ControllerState state;
    report(state, {QStringLiteral("F=1")});
    for (const QChar letter : ALL_CHANNELS) {
        // Channels run from 0 to 3, and the formulas keep each value storable while touching the
        // limits: brightness reaches 255, debounce 9999 and the on-time 99999999. M takes 0 to 3,
        // so all four source names are used, and "% 3" does the same for the three modes.
        const int channel = channel_index(letter);
        // Each channel gets other values, so a channel mixed up with another shows.
        report(state, {QStringLiteral("L%1=%2").arg(letter).arg(255 - channel),
                       QStringLiteral("W%1=%2").arg(letter).arg(channel % 2),
                       QStringLiteral("T%1=%2").arg(letter).arg(channel % 3),
                       QStringLiteral("G%1=%2").arg(letter).arg(9999 - channel),
                       QStringLiteral("H%1=%2").arg(letter).arg(channel),
                       QStringLiteral("I%1=%2").arg(letter).arg(channel % 2),
                       QStringLiteral("K%1=%2").arg(letter).arg(1 - channel % 2),
                       QStringLiteral("M%1=%2").arg(letter).arg(channel),
                       QStringLiteral("O%1=%2").arg(letter).arg(99999999 - channel),
                       QStringLiteral("P%1=%2").arg(letter).arg(channel * 1000),
                       QStringLiteral("R%1=%2").arg(letter).arg(channel + 1),
                       QStringLiteral("V%1=%2").arg(letter).arg(channel % 2),
                       QStringLiteral("Y%1=%2").arg(letter).arg(1 - channel % 2),
                       QStringLiteral("Q%1=%2").arg(letter).arg(800)});
    }
    const ParameterSet set = from_state(state);
    // Fourteen functions were reported per channel, but Q is read-only and must be gone. Without
    // this count a value dropped by from_state would go unnoticed, because the round trip starts
    // from the set that already lacks it.
    for (const auto &channel : set.channels)
        QCOMPARE(channel.keys().size(), PARAMETER_FUNCS.size());

    const ParseResult result =
        parse_parameter_set(to_json(set, CHANNEL_COUNT, QStringLiteral("产线 3"), SAVED_AT));
    // Comparing the problems before checking the file puts their text into the output on failure.
    // The check after it also guards the accesses below, since a failed check leaves the test
    // function.
    QCOMPARE(described(result.problems), QStringList());
    QVERIFY(result.file);
    QCOMPARE(result.file->set, set);
    QCOMPARE(result.file->note, QStringLiteral("产线 3"));
    QCOMPARE(result.file->channel_count, qint64(CHANNEL_COUNT));
    // The file keeps the time as text, so it is parsed before comparing. Equal here means the same
    // moment; how the offset is written is checked in toJson_savedAt_hasExplicitOffset.
    QCOMPARE(QDateTime::fromString(result.file->saved_at, Qt::ISODate), SAVED_AT);
}

// Each row pairs reported values with those that must remain. Where a row mixes a good and a bad
// value, it also shows that the bad one is dropped alone and does not take the other with it.
void ParameterSetTest::fromState_keepsOnlyWhatFileCanHold_data()
{
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("nothing reported") << QStringList() << QStringList();
    // Zero is a real value here, meaning on, and must not be taken for a missing one.
    QTest::newRow("switch on is 0") << QStringList{"WA=0"} << QStringList{"WA=0"};
    QTest::newRow("mode without a name") << QStringList{"TA=7", "TB=2"} << QStringList{"TB=2"};
    // 255 is the last brightness a file can hold, so the two values sit on either side of the
    // limit.
    QTest::newRow("brightness past the wire") << QStringList{"LA=256", "LB=255"} << QStringList{"LB=255"};
    QTest::newRow("inversion neither 0 nor 1") << QStringList{"IC=2", "KC=1"} << QStringList{"KC=1"};
    QTest::newRow("source without a name") << QStringList{"MD=4", "MA=3"} << QStringList{"MA=3"};
    QTest::newRow("clamped debounce kept") << QStringList{"GA=1000"} << QStringList{"GA=1000"};
    // J, N and Q per channel and the whole-controller Z describe the controller and have no field
    // in the set, so nothing is left.
    QTest::newRow("read-only values left out")
        << QStringList{"JA=1", "NA=1", "QA=500", "Z=4"} << QStringList();
    // The controller may report any number for a running fan; the set knows only on and off, so 2
    // is kept as on.
    QTest::newRow("fan any non-zero is on") << QStringList{"F=2"} << QStringList{"F=1"};
    QTest::newRow("fan off") << QStringList{"F=0"} << QStringList{"F=0"};
}

void ParameterSetTest::fromState_keepsOnlyWhatFileCanHold()
{
    QFETCH(QStringList, reported);
    QFETCH(QStringList, kept);
    ControllerState state;
    report(state, reported);
    QCOMPARE(from_state(state), set_of(kept));
}

void ParameterSetTest::toJson_smallSet_givesExactText()
{
    const ParameterSet set = set_of({"F=0", "IA=1", "LA=100", "WA=0", "TB=2", "WB=1", "YD=1", "OD=500"});
    // Indentation and the final line break are part of the expected text, so this literal must not
    // be reformatted. Unset values are left out, but a channel without values still appears as an
    // empty object, as C does.
    const QByteArray expected = R"({
  "format": "light-controller-parameters",
  "version": 1,
  "channel_count": 4,
  "saved_at": "2024-05-01T10:00:00+08:00",
  "note": "首件调试",
  "fan": "off",
  "channels": {
    "A": {
      "brightness": 100,
      "switch": "on",
      "trigger_invert": true
    },
    "B": {
      "switch": "off",
      "mode": "strobe"
    },
    "C": {},
    "D": {
      "on_time_us": 500,
      "edge": "falling"
    }
  }
}
)";
    QCOMPARE(to_json(set, CHANNEL_COUNT, QStringLiteral("首件调试"), SAVED_AT), expected);
}

void ParameterSetTest::toJson_savedAt_hasExplicitOffset_data()
{
    QTest::addColumn<QDateTime>("saved_at");
    QTest::addColumn<QString>("written");
    const QDate day(2024, 5, 1);
    const QTime time(10, 0, 5);
    // Qt Test stores a plain string literal in a QString column as a QString, so these rows need
    // no conversion.
    QTest::newRow("east") << SAVED_AT << "2024-05-01T10:00:00+08:00";
    QTest::newRow("zero offset") << QDateTime(day, time, Qt::OffsetFromUTC, 0) << "2024-05-01T10:00:05+00:00";
    // A UTC time must also be written with +00:00; Qt's own ISO text would end in "Z" here.
    QTest::newRow("UTC") << QDateTime(day, time, Qt::UTC) << "2024-05-01T10:00:05+00:00";
    // The sum is -12600 seconds, three and a half hours west, so hours and minutes must both carry
    // over under a single minus sign: -03:30.
    QTest::newRow("west, half hour") << QDateTime(day, time, Qt::OffsetFromUTC, -(3 * 3600 + 1800))
                                     << "2024-05-01T10:00:05-03:30";
}

void ParameterSetTest::toJson_savedAt_hasExplicitOffset()
{
    QFETCH(QDateTime, saved_at);
    QFETCH(QString, written);
    const QByteArray bytes = to_json(ParameterSet(), CHANNEL_COUNT, QString(), saved_at);
    // The closing quote belongs to the searched text, so anything written after the offset would
    // fail. On failure the whole document is printed.
    QVERIFY2(bytes.contains("\"saved_at\": \"" + written.toLatin1() + '"'), bytes.constData());
    const ParseResult result = parse_parameter_set(bytes);
    QVERIFY(result.file);
    QCOMPARE(QDateTime::fromString(result.file->saved_at, Qt::ISODate), saved_at);
}

// The count column is what the file must state, and kept is what must be left after parsing. Both
// depend on Z, the channel count the controller reports.
void ParameterSetTest::savedFromState_acceptedByThatController_data()
{
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<qint64>("count"); // the file's channel_count
    QTest::addColumn<QStringList>("kept");
    // clang-format off
    QTest::newRow("four channels") << QStringList{"Z=4", "LA=1", "LD=4"} << qint64(4) << QStringList{"LA=1", "LD=4"};
    QTest::newRow("two channels") << QStringList{"Z=2", "LA=1", "LB=2"} << qint64(2) << QStringList{"LA=1", "LB=2"};
    // Channel C was reported at some point, but the controller now says it has two channels.
    // Keeping C would produce a file that this same controller has to refuse, so it is left out.
    QTest::newRow("two channels, a value left from a third")
        << QStringList{"Z=2", "LA=1", "LC=3", "F=1"} << qint64(2) << QStringList{"LA=1", "F=1"};
    // The set has only four channel slots, yet the file must state the reported 8, or the counts
    // would not match when the file is used again.
    QTest::newRow("count above the four slots") << QStringList{"Z=8", "LD=4"} << qint64(8) << QStringList{"LD=4"};
    // Without a reported Z the file states 4, the number of slots.
    QTest::newRow("count not reported") << QStringList{"LD=4"} << qint64(4) << QStringList{"LD=4"};
    // clang-format on
}

// Saves a state and checks the result against the controller it came from: the parser must accept
// the file, and problems_against_controller must find nothing to object to.
void ParameterSetTest::savedFromState_acceptedByThatController()
{
    QFETCH(QStringList, reported);
    QFETCH(qint64, count);
    QFETCH(QStringList, kept);
    ControllerState state;
    report(state, reported);

    const ParseResult result =
        parse_parameter_set(to_json(from_state(state), file_channel_count(state), QString(), SAVED_AT));

    QCOMPARE(described(result.problems), QStringList());
    QVERIFY(result.file);
    QCOMPARE(result.file->channel_count, count);
    QCOMPARE(result.file->set, set_of(kept));
    // If Z was not reported, the file's own count stands in, because a missing controller count is
    // itself a problem and would fail the row for another reason.
    QCOMPARE(described(problems_against_controller(result.file->set, result.file->channel_count,
                                                   state.global_value(u'Z').value_or(count))),
             QStringList());
}

// Also shows that fractions of a second in saved_at are accepted.
void ParameterSetTest::parse_goodFile_givesSetAndHeader()
{
    // Values the controller clamps are valid in a file, and every member but the first four is optional.
    const ParseResult result = parse_parameter_set(document(
        R"("saved_at": "2024-05-01T10:00:00.250+08:00", "fan": "on", "channels": {"C": {"debounce_ms": 5000,
        "off_time_us": 99999999, "source": "timer", "burst_source": "in", "output_invert": false}})"));
    QCOMPARE(described(result.problems), QStringList());
    QVERIFY(result.file);
    // Names turn back into wire numbers: source "timer" is 2, burst_source "in" is 1 and a false
    // inversion is 0. The on state of the fan comes from its name too.
    QCOMPARE(result.file->set, set_of({"F=1", "GC=5000", "PC=99999999", "MC=2", "VC=1", "KC=0"}));
    QCOMPARE(result.file->note, QString());
}

// Each row gives file bytes and the complete list of expected problems in order, so an extra,
// missing or moved problem fails as well. An empty field before the colon means the file as a
// whole.
void ParameterSetTest::parse_badFile_refusedWithEveryProblem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("problems");
    const QByteArray valid = document(R"("channels": {})");
    QTest::newRow("empty") << QByteArray() << QStringList{": 文件为空"};
    // Blanks after valid JSON are still valid JSON, so the size alone can cause the refusal.
    QTest::newRow("over 1 MiB") << valid + QByteArray(PARAMETER_FILE_MAX_BYTES, ' ')
                                << QStringList{": 文件超过 1 MiB"};
    QTest::newRow("BOM") << "\xEF\xBB\xBF" + valid << QStringList{": 文件以 BOM 开头"};
    // This removes the last closing brace.
    QTest::newRow("cut short") << valid.chopped(1) << QStringList{": 不是 JSON"};
    QTest::newRow("blank") << QByteArray("  \n") << QStringList{": 不是 JSON"};
    // The byte C3 opens a two-byte sequence, but 28 is not a valid second byte.
    QTest::newRow("invalid UTF-8") << document("\"note\": \"\xC3\x28\", \"channels\": {}")
                                   << QStringList{": 不是 JSON"};
    QTest::newRow("array") << QByteArray("[]") << QStringList{": 应为对象"};
    QTest::newRow("other format")
        << QByteArray(R"({"format": "x", "version": 1, "channel_count": 4, "channels": {}})")
        << QStringList{"format: 不是参数文件"};
    QTest::newRow("version 2")
        << QByteArray(
               R"({"format": "light-controller-parameters", "version": 2, "channel_count": 4, "channels": {}})")
        << QStringList{"version: 版本不支持"};
    QTest::newRow("version as text")
        << QByteArray(
               R"({"format": "light-controller-parameters", "version": "1", "channel_count": 4, "channels": {}})")
        << QStringList{"version: 版本不支持"};
    // One missing member must not hide the next: all three are named in one go.
    QTest::newRow("missing members") << QByteArray(R"({"format": "light-controller-parameters"})")
                                     << QStringList{"version: 缺少字段", "channel_count: 缺少字段",
                                                    "channels: 缺少字段"};
    QTest::newRow("channel count as text")
        << QByteArray(
               R"({"format": "light-controller-parameters", "version": 1, "channel_count": "4", "channels": {}})")
        << QStringList{"channel_count: 应为整数"};
    QTest::newRow("unknown top member")
        << document(R"("colour": 1, "channels": {})") << QStringList{"colour: 未知字段"};
    QTest::newRow("unknown channel member")
        << one_channel(R"("glow": 1)") << QStringList{"channels.B.glow: 未知字段"};
    QTest::newRow("read-only member")
        << one_channel(R"("current": 1)") << QStringList{"channels.B.current: 未知字段"};
    QTest::newRow("channel E") << document(R"("channels": {"E": {}})") << QStringList{"channels.E: 未知通道"};
    QTest::newRow("lower-case channel")
        << document(R"("channels": {"a": {}})") << QStringList{"channels.a: 未知通道"};
    QTest::newRow("channels not an object")
        << document(R"("channels": [])") << QStringList{"channels: 应为对象"};
    QTest::newRow("channel not an object")
        << document(R"("channels": {"A": 5})") << QStringList{"channels.A: 应为对象"};
    QTest::newRow("fraction") << one_channel(R"("brightness": 12.5)")
                              << QStringList{"channels.B.brightness: 应为整数"};
    // The value is whole, but the way it is written counts: a number with a decimal point is
    // refused just like 12.5.
    QTest::newRow("whole number as float")
        << one_channel(R"("brightness": 12.0)") << QStringList{"channels.B.brightness: 应为整数"};
    QTest::newRow("number as text") << one_channel(R"("brightness": "12")")
                                    << QStringList{"channels.B.brightness: 应为整数"};
    // A negative whole number is the right type with a wrong value, so the range is reported and
    // not the type.
    QTest::newRow("negative") << one_channel(R"("brightness": -1)")
                              << QStringList{"channels.B.brightness: 超出范围 0–255"};
    QTest::newRow("brightness past 255")
        << one_channel(R"("brightness": 256)") << QStringList{"channels.B.brightness: 超出范围 0–255"};
    QTest::newRow("debounce past 9999")
        << one_channel(R"("debounce_ms": 10000)") << QStringList{"channels.B.debounce_ms: 超出范围 0–9999"};
    QTest::newRow("timer past 8 digits") << one_channel(R"("on_time_us": 100000000)")
                                         << QStringList{"channels.B.on_time_us: 超出范围 0–99999999"};
    // This is 2^64 - 1, too big for a qint64. It must still count as a whole number out of range,
    // and must not wrap round to a small value.
    QTest::newRow("past 64 bits") << one_channel(R"("burst_count": 18446744073709551615)")
                                  << QStringList{"channels.B.burst_count: 超出范围 0–9999"};
    QTest::newRow("inversion as number") << one_channel(R"("trigger_invert": 1)")
                                         << QStringList{"channels.B.trigger_invert: 应为 true 或 false"};
    QTest::newRow("unknown mode") << one_channel(R"("mode": "blink")")
                                  << QStringList{"channels.B.mode: 未知取值 \"blink\""};
    QTest::newRow("mode as number") << one_channel(R"("mode": 1)")
                                    << QStringList{"channels.B.mode: 应为文本"};
    // The wire says "0000" for on, as in the frame "SWB0000#", but a file accepts only the names.
    QTest::newRow("switch as wire digits")
        << one_channel(R"("switch": "0000")") << QStringList{"channels.B.switch: 未知取值 \"0000\""};
    QTest::newRow("unknown edge") << one_channel(R"("edge": "上升沿")")
                                  << QStringList{"channels.B.edge: 未知取值 \"上升沿\""};
    QTest::newRow("unknown fan") << document(R"("fan": "auto", "channels": {})")
                                 << QStringList{"fan: 未知取值 \"auto\""};
    QTest::newRow("note not text") << document(R"("note": 5, "channels": {})")
                                   << QStringList{"note: 应为文本"};
    QTest::newRow("saved_at not a time") << document(R"("saved_at": "yesterday", "channels": {})")
                                         << QStringList{"saved_at: 应为 ISO 8601 时间"};
    QTest::newRow("repeated member") << one_channel(R"("brightness": 1, "brightness": 2)")
                                     << QStringList{"channels.B.brightness: 字段重复"};
    QTest::newRow("repeated member, one spelled with an escape")
        << one_channel(R"("brightness": 1, "\u0062rightness": 2)")
        << QStringList{"channels.B.brightness: 字段重复"};
    // A U+FEFF is part of the name: no field, channel or value is named with one.
    QTest::newRow("U+FEFF before a value name")
        << one_channel(R"("mode": "\uFEFFstrobe")")
        << QStringList{u"channels.B.mode: 未知取值 \"\uFEFFstrobe\""_s};
    QTest::newRow("U+FEFF before a channel")
        << document(R"("channels": {"\uFEFFA": {}})") << QStringList{u"channels.\uFEFFA: 未知通道"_s};
    // The two names differ by one invisible character, so the second is unknown and not a
    // repetition of the first.
    QTest::newRow("U+FEFF before a member beside the member")
        << one_channel(R"("brightness": 1, "\uFEFFbrightness": 2)")
        << QStringList{u"channels.B.\uFEFFbrightness: 未知字段"_s};
    QTest::newRow("U+FEFF before a top member")
        << document(R"("\uFEFFnote": "", "channels": {})") << QStringList{u"\uFEFFnote: 未知字段"_s};
    // Objects inside arrays are reported where they are, whatever member came before.
    QTest::newRow("repeated member inside an array")
        << document(R"("note": [{"b": 1}, {"a": 1, "a": 2}], "channels": {})")
        << QStringList{"note[1].a: 字段重复", "note: 应为文本"};
    // The repeated y sits in the second element of A, hence [1]; the array nested in the first
    // element has its own count and must not disturb it. Repetitions are listed before problems of
    // type or name, even when those concern an earlier member.
    QTest::newRow("repeated member after an array")
        << document(R"("channels": {"A": [[1, {"x": 1}], {"y": [], "y": 2}]}, "colour": {"z": 1, "z": 2})")
        << QStringList{"channels.A[1].y: 字段重复", "colour.z: 字段重复", "channels.A: 应为对象",
                       "colour: 未知字段"};
    // Problems in separate channels are all collected, so a user can correct the file in one pass.
    QTest::newRow("three problems")
        << document(R"("channels": {"A": {"mode": "blink"}, "B": {"debounce_ms": 12000}, "E": {}})")
        << QStringList{"channels.A.mode: 未知取值 \"blink\"", "channels.B.debounce_ms: 超出范围 0–9999",
                       "channels.E: 未知通道"};
}

// A single problem is enough to give no file at all, so a caller never gets a half-filled set.
void ParameterSetTest::parse_badFile_refusedWithEveryProblem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, problems);
    const ParseResult result = parse_parameter_set(bytes);
    QCOMPARE(described(result.problems), problems);
    QVERIFY(!result.file);
}

void ParameterSetTest::againstController_data()
{
    QTest::addColumn<QStringList>("file");
    // Rows must supply exactly the column's type, or Qt Test stops the run. That is why the
    // numbers below are wrapped in qint64 or std::optional<qint64>; a bare 4 would be an int.
    QTest::addColumn<qint64>("file_count");
    QTest::addColumn<std::optional<qint64>>("controller_count");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("same count") << QStringList{"LD=1"} << qint64(4) << std::optional<qint64>(4)
                                << QStringList();
    // An unread count is a problem of its own and is not taken as a match.
    QTest::newRow("count not read") << QStringList{"LA=1"} << qint64(4) << std::optional<qint64>()
                                    << QStringList{"channel_count: 控制器通道数未读取"};
    // A controller with more channels could take every value, but differing counts are still
    // reported.
    QTest::newRow("other count") << QStringList{"LA=1"} << qint64(4) << std::optional<qint64>(8)
                                 << QStringList{"channel_count: 文件为 4 通道，控制器为 8 通道"};
    // With two channels only A and B exist. C is named because the file holds a value for it; D
    // has none and is not mentioned.
    QTest::newRow("channel the controller lacks")
        << QStringList{"LA=1", "GC=5"} << qint64(4) << std::optional<qint64>(2)
        << QStringList{"channel_count: 文件为 4 通道，控制器为 2 通道", "channels.C: 控制器没有此通道"};
}

void ParameterSetTest::againstController()
{
    QFETCH(QStringList, file);
    QFETCH(qint64, file_count);
    QFETCH(std::optional<qint64>, controller_count);
    QFETCH(QStringList, problems);
    QCOMPARE(described(problems_against_controller(set_of(file), file_count, controller_count)), problems);
}

// Rows come only from values the file holds. What the controller reported beyond that yields no
// row, as the empty file shows.
void ParameterSetTest::compare_data()
{
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("empty file") << QStringList() << QStringList{"LA=5"} << QStringList();
    QTest::newRow("equal") << QStringList{"LA=100"} << QStringList{"LA=100"}
                           << QStringList{"A.brightness: 100 -> 100"};
    // The value was reported for channel A only, so B counts as not read, and not read counts as
    // differing.
    QTest::newRow("not read") << QStringList{"GB=20"} << QStringList{"GA=20"}
                              << QStringList{"B.debounce_ms: 未读取 -> 20 differs"};
    // Values appear under their file names: W 1 is "off", M 2 is "timer". Mode 7 has no name and
    // is shown as its number.
    QTest::newRow("names as in the file")
        << QStringList{"WB=0", "TB=2", "IC=1", "MD=1"} << QStringList{"WB=1", "TB=7", "IC=1", "MD=2"}
        << QStringList{"B.switch: off -> on differs", "B.mode: 7 -> strobe differs",
                       "C.trigger_invert: true -> true", "D.source: timer -> in differs"};
    // The fan comes first although both lists name it in different places. Reported 2 and stored
    // on are equal, so nothing differs.
    QTest::newRow("fan first, any non-zero is on") << QStringList{"LA=1", "F=1"} << QStringList{"F=2", "LA=1"}
                                                   << QStringList{"fan: on -> on", "A.brightness: 1 -> 1"};
    QTest::newRow("fan differs") << QStringList{"F=0"} << QStringList{"F=1"}
                                 << QStringList{"fan: on -> off differs"};
}

void ParameterSetTest::compare()
{
    QFETCH(QStringList, file);
    QFETCH(QStringList, reported);
    QFETCH(QStringList, rows);
    ControllerState state;
    report(state, reported);
    // The full name is needed: inside this class a plain compare would find the test slot of that
    // name.
    QCOMPARE(described(lc::link::compare(set_of(file), state)), rows);
}

// A frame is S, the function letter, then either channel and value pairs or one value for the
// whole controller, and a closing #. Values are padded to at least four digits, so 100 becomes
// 0100.
void ParameterSetTest::writeFrames_data()
{
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<QStringList>("frames");
    // The fan reports 3 and the file says on, which is the same state, so no frame is needed for
    // it either.
    QTest::newRow("nothing when equal")
        << QStringList{"LA=9", "WB=0", "F=1"} << QStringList{"LA=9", "WB=0", "F=3"} << QStringList();
    QTest::newRow("unknown counts as differing")
        << QStringList{"LA=100", "F=0"} << QStringList() << QStringList{"SLA0100#", "SF0000#"};
    // B already has its value and is skipped, so the frame goes from A straight to C.
    QTest::newRow("one frame for several channels")
        << QStringList{"LA=100", "LB=50", "LC=100"} << QStringList{"LB=50"} << QStringList{"SLA0100C0100#"};
    // The switch function is split in two: channels going off (1) come before all other changes
    // and channels going on (0) after them, so B lights up only once the new values are in place.
    // GB is equal and sends nothing.
    QTest::newRow("switch off first, on last")
        << QStringList{"WA=1", "WB=0", "WC=1", "LA=10", "GB=5", "F=1"}
        << QStringList{"WA=0", "WB=1", "WC=0", "LA=0", "GB=5", "F=0"}
        << QStringList{"SWA0001C0001#", "SLA0010#", "SF0001#", "SWB0000#"};
    // The file lists the functions in reverse to show that its order does not matter. 30000000
    // keeps its eight digits, while 7 is padded to four.
    QTest::newRow("functions in order")
        << QStringList{"YA=1", "VB=1", "RA=3", "PA=7",    "OA=30000000", "MA=2",
                       "KA=1", "IA=0", "HA=4", "GA=1000", "TA=1",        "LA=5"}
        << QStringList()
        << QStringList{"SLA0005#", "STA0001#",     "SGA1000#", "SHA0004#", "SIA0000#", "SKA0001#",
                       "SMA0002#", "SOA30000000#", "SPA0007#", "SRA0003#", "SVB0001#", "SYA0001#"};
}

void ParameterSetTest::writeFrames()
{
    QFETCH(QStringList, file);
    QFETCH(QStringList, reported);
    QFETCH(QStringList, frames);
    ControllerState state;
    report(state, reported);
    QCOMPARE(write_frames(set_of(file), state), frames);
}

// Covers non-ASCII letters and blanks in a path, from writing through to reading back.
void ParameterSetTest::save_pathWithChineseAndBlanks_loadsBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("首件 参数 A.json"));
    const ParameterSet set = set_of({"F=1", "LA=100", "WD=1"});
    const std::optional<QString> failure =
        save_parameter_set(path, set, CHANNEL_COUNT, QStringLiteral("备注"), SAVED_AT);
    // A returned text is the reason for a failure; an empty optional means the file was saved.
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));

    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file must hold exactly the bytes of to_json, without line ends being converted or a BOM
    // being added.
    QCOMPARE(written.readAll(), to_json(set, CHANNEL_COUNT, QStringLiteral("备注"), SAVED_AT));
    const ParseResult result = load_parameter_set(path);
    QCOMPARE(described(result.problems), QStringList());
    QVERIFY(result.file);
    QCOMPARE(result.file->set, set);
}

void ParameterSetTest::save_unwritablePath_givesReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder does not exist and saving does not create it. Only a non-empty reason is
    // required, as its wording comes from the system.
    const std::optional<QString> reason =
        save_parameter_set(dir.filePath(QStringLiteral("没有的文件夹/a.json")), ParameterSet(), CHANNEL_COUNT,
                           QString(), SAVED_AT);
    QVERIFY(reason);
    QVERIFY(!reason->isEmpty());
}

void ParameterSetTest::load_missingFile_givesSystemReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile missing(dir.filePath(QStringLiteral("没有 这个.json")));
    // This open has to fail: it makes Qt fill in errorString(), which then serves as the expected
    // reason in the system's own language.
    QVERIFY(!missing.open(QIODevice::ReadOnly));
    const ParseResult result = load_parameter_set(missing.fileName());
    QCOMPARE(described(result.problems), QStringList{QStringLiteral(": ") + missing.errorString()});
    QVERIFY(!result.file);
}

void ParameterSetTest::load_oversizedFile_refused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile big(dir.filePath(QStringLiteral("big.json")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // The content would be valid without the size limit, so only the length can lead to the
    // refusal.
    big.write(document(R"("channels": {})") + QByteArray(PARAMETER_FILE_MAX_BYTES, ' '));
    // Closing writes out what is still buffered; otherwise the load could see a shorter file.
    big.close();
    QCOMPARE(described(load_parameter_set(big.fileName()).problems),
             QStringList{QStringLiteral(": 文件超过 1 MiB")});
}

// Runs with a QCoreApplication, so no display is needed. The .moc include has to follow because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(ParameterSetTest)
#include "parameter_set_test.moc"
