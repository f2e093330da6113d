/*
 * Feeds argument strings to parse_command_line and checks which of three outcomes comes back: an
 * invocation, an error text or a help text. Slots ending in _data fill a table, and Qt Test then
 * runs the slot of the same name once per row, with QFETCH reading the columns. Accepted lines are
 * flattened by described() into one string, so a field that changes unexpectedly fails its row.
 * Version and help requests both arrive through the help text, and duration_ms is also tested
 * directly.
 */
#include "cli/command_line.h"
#include "common/version.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace lc::cli;
using namespace Qt::StringLiterals;

namespace {

// Everything an invocation says, in one line, so a table row states it in full.
QString described(const Invocation &i)
{
    // Read without a null check, so an invocation passed in here must have its verb set.
    QString text = i.verb->name;
    // Unset for "get all" and for monitor: "monitor current" is expected as "monitor ABCD",
    // without the parameter's name.
    if (i.parameter)
        text += u' ' + i.parameter->name;
    if (!i.channels.isEmpty())
        text += u' ' + i.channels;
    // Chosen by verb and not by value, so that setting 0 would still print "=0". For other verbs
    // the value takes no part in the comparison.
    if (i.verb->name == u"set")
        text += u" ="_s + QString::number(i.value);
    if (!i.frame.isEmpty())
        text += u' ' + i.frame;
    if (!i.file.isEmpty())
        text += u' ' + i.file;
    // The flags print in this fixed order whatever order they were typed in: "--save f.json
    // --verify" gives "+verify +save".
    for (const auto &[flag, name] :
         {std::pair{i.verify, "verify"}, {i.save, "save"}, {i.all, "all"}, {i.json, "json"}}) {
        if (flag)
            text += u" +"_s + QLatin1String(name);
    }
    // Printed only when a factor was given, so a row can tell a missing factor from one that
    // equals some default.
    if (i.factor)
        text += u" factor="_s + QString::number(*i.factor);
    text += u" port=%1 baud=%2 timeout=%3"_s.arg(i.port).arg(i.baud).arg(i.timeout_ms);
    // Other verbs leave the interval out, so their rows do not pin what it holds.
    if (i.verb->name == u"monitor")
        text += u" every=%1"_s.arg(i.interval_ms);
    return text;
}

} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void validArguments_giveInvocation_data();
    void validArguments_giveInvocation();
    void usageError_namesTheFault_data();
    void usageError_namesTheFault();
    void helpAnywhere_givesThatCommandsHelp_data();
    void helpAnywhere_givesThatCommandsHelp();
    void programHelp_listsEveryCommandAndParameter();
    void version_amongGlobalOptions_data();
    void version_amongGlobalOptions();
    void duration_acceptsMillisecondsAndSeconds_data();
    void duration_acceptsMillisecondsAndSeconds();
};

// Each row pairs an argument line with the exact text described() must return. The port, baud rate
// and timeout are printed in every row, which pins the defaults of 115200 and 500 ms too.
void CommandLineTest::validArguments_giveInvocation_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("invocation");

    // clang-format off
    QTest::newRow("ports need no port") << "ports" << "ports port= baud=115200 timeout=500";
    // A parameter that exists per channel, named without a channel, expands to ABCD, just as the
    // word "all" does.
    QTest::newRow("get without channel reads four") << "--port P get brightness" << "get brightness ABCD port=P baud=115200 timeout=500";
    QTest::newRow("get one channel") << "--port P get mode C" << "get mode C port=P baud=115200 timeout=500";
    QTest::newRow("get all channels") << "--port=P get level all" << "get level ABCD port=P baud=115200 timeout=500";
    // Here "all" stands in the parameter's place, so neither a parameter nor channels are set.
    QTest::newRow("get all") << "--port P get all" << "get port=P baud=115200 timeout=500";
    QTest::newRow("get global") << "--port P get channels" << "get channels port=P baud=115200 timeout=500";
    QTest::newRow("get current with factor") << "--port P get current B --factor 0.25" << "get current B factor=0.25 port=P baud=115200 timeout=500";
    QTest::newRow("set number") << "--port P set brightness A 128" << "set brightness A =128 port=P baud=115200 timeout=500";
    // Names become the number the value field carries: strobe is 2.
    QTest::newRow("set mode by name") << "--port P set mode B strobe" << "set mode B =2 port=P baud=115200 timeout=500";
    // The words do not share one mapping: off is 1 for a switch, while on is 1 for the fan below.
    QTest::newRow("set switch off is 1") << "--port P set switch C off" << "set switch C =1 port=P baud=115200 timeout=500";
    QTest::newRow("set flag") << "--port P set trigger_invert A true" << "set trigger_invert A =1 port=P baud=115200 timeout=500";
    QTest::newRow("set fan") << "--port P set fan on" << "set fan =1 port=P baud=115200 timeout=500";
    QTest::newRow("set all channels, top of range") << "--port P set on_time_us all 99999999" << "set on_time_us ABCD =99999999 port=P baud=115200 timeout=500";
    QTest::newRow("send") << "--port P send SLABCD#" << "send SLABCD# port=P baud=115200 timeout=500";
    QTest::newRow("dump to stdout") << "--port P dump" << "dump port=P baud=115200 timeout=500";
    // Options may stand before or after the file name, and the file is still recognised as the one
    // plain argument.
    QTest::newRow("apply, options in any place") << "--port P apply --save f.json --verify" << "apply f.json +verify +save port=P baud=115200 timeout=500";
    QTest::newRow("monitor") << "--port P monitor current --interval 250ms --factor=2" << "monitor ABCD factor=2 port=P baud=115200 timeout=500 every=250";
    QTest::newRow("monitor default interval") << "--port P monitor current" << "monitor ABCD port=P baud=115200 timeout=500 every=1000";
    // With --all the port may be missing; "get brightness" without one is a usage error in the
    // next table.
    QTest::newRow("probe --all needs no port") << "probe --all" << "probe +all port= baud=115200 timeout=500";
    QTest::newRow("global options") << "--json --baud 9600 --timeout 2s --port COM3 probe" << "probe +json port=COM3 baud=9600 timeout=2000";
    // clang-format on
}

void CommandLineTest::validArguments_giveInvocation()
{
    QFETCH(QString, arguments);
    QFETCH(QString, invocation);

    // Splits on single spaces and keeps empty parts, so a doubled space in a row would become an
    // empty argument, and no argument can itself contain a space.
    const CommandLine line = parse_command_line(arguments.split(u' '));
    // Must come before the dereference below. On failure it leaves the slot and prints the
    // parser's own error.
    QVERIFY2(line.invocation, qPrintable(line.error));
    QCOMPARE(described(*line.invocation), invocation);
}

// Each row is refused for one reason, and the error must mention the given text: the offending
// word, the option concerned or the values that would be allowed.
void CommandLineTest::usageError_namesTheFault_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("named"); // what the error text must mention

    // clang-format off
    QTest::newRow("no command") << "--port P" << "命令";
    QTest::newRow("unknown command") << "--port P blink" << "blink";
    QTest::newRow("unknown global option") << "--verbose ports" << "--verbose";
    // Global options count only before the command. The same --port P placed first is accepted.
    QTest::newRow("global option after the command") << "get brightness A --port P" << "--port";
    QTest::newRow("version after the command") << "--port P get brightness A --version" << "--version";
    QTest::newRow("port without value") << "--port" << "--port";
    // The line is otherwise complete, so the missing port alone causes the refusal.
    QTest::newRow("no port") << "get brightness" << "--port";
    QTest::newRow("bad baud") << "--baud fast --port P probe" << "fast";
    QTest::newRow("timeout in minutes") << "--timeout 1m --port P probe" << "1m";
    QTest::newRow("timeout zero") << "--timeout 0 --port P probe" << "0";
    QTest::newRow("unknown parameter") << "--port P get colour" << "colour";
    QTest::newRow("channel E") << "--port P get brightness E" << "E";
    QTest::newRow("lower-case channel") << "--port P get brightness a" << "a";
    QTest::newRow("channel for the fan") << "--port P get fan A" << "fan";
    QTest::newRow("get all with a channel") << "--port P get all A" << "get all";
    // The error has to mention current, which takes a factor in the accepted rows, and not just
    // repeat the parameter that was typed.
    QTest::newRow("factor for brightness") << "--port P get brightness --factor 2" << "current";
    QTest::newRow("factor not a number") << "--port P get current --factor x" << "x";
    // current can be read but not set, so the channel and number being well formed does not help.
    QTest::newRow("set a reading") << "--port P set current A 5" << "current";
    // Unlike get, set does not take a missing channel to mean all four; that has to be written as
    // "all".
    QTest::newRow("set without channel") << "--port P set brightness 128" << "brightness";
    QTest::newRow("set fan with channel") << "--port P set fan A on" << "fan";
    // One above the top of the range. The message must state the range itself, written with an en
    // dash and not a hyphen.
    QTest::newRow("brightness above range") << "--port P set brightness A 256" << "0–255";
    QTest::newRow("debounce above range") << "--port P set debounce_ms B 10000" << "0–9999";
    QTest::newRow("timer above range") << "--port P set on_time_us C 100000000" << "0–99999999";
    QTest::newRow("negative value") << "--port P set brightness A -1" << "-1";
    // Refused for its form: 1 would be within range, but a sign is not accepted even when it
    // changes nothing.
    QTest::newRow("signed value") << "--port P set brightness A +1" << "+1";
    // Too large for a 64-bit integer, so a failed conversion must also end in an error that quotes
    // the text as typed.
    QTest::newRow("huge value") << "--port P set burst_count A 99999999999999999999" << "99999999999999999999";
    // The error must list the valid names, of which steady is one. The flag and switch rows below
    // check the same for true and on.
    QTest::newRow("unknown mode") << "--port P set mode B blink" << "steady";
    QTest::newRow("flag as yes") << "--port P set trigger_invert A yes" << "true";
    QTest::newRow("switch as number") << "--port P set switch A 0" << "on";
    QTest::newRow("send non-ASCII") << "--port P send SL亮#" << "ASCII";
    QTest::newRow("send without frame") << "--port P send" << "send";
    QTest::newRow("dump two files") << "--port P dump a b" << "dump";
    QTest::newRow("apply without file") << "--port P apply" << "apply";
    QTest::newRow("apply unknown option") << "--port P apply f --force" << "--force";
    QTest::newRow("monitor other than current") << "--port P monitor brightness" << "brightness";
    QTest::newRow("monitor interval without unit value") << "--port P monitor current --interval" << "--interval";
    QTest::newRow("monitor interval zero") << "--port P monitor current --interval 0s" << "0s";
    QTest::newRow("probe with argument") << "--port P probe A" << "probe";
    // A line feed a script left at the end of a value.
    QTest::newRow("value with line feed") << "--port P set brightness A 128\n" << "128\n";
    // Only spaces split the line, so the line feed stays inside the argument "8s\n". It needs its
    // own rows because $ in a regular expression also matches just before a final line feed, which
    // would let such a value through.
    QTest::newRow("timeout with line feed") << "--timeout 8s\n --port P probe" << "8s\n";
    QTest::newRow("interval with line feed") << "--port P monitor current --interval 500\n" << "500\n";
    QTest::newRow("baud with line feed") << "--baud 9600\n --port P probe" << "9600\n";
    QTest::newRow("factor with line feed") << "--port P get current --factor 0.5\n" << "0.5\n";
    // clang-format on
}

void CommandLineTest::usageError_namesTheFault()
{
    QFETCH(QString, arguments);
    QFETCH(QString, named);

    const CommandLine line = parse_command_line(arguments.split(u' '));
    QVERIFY(!line.invocation);
    // An empty help text sets a refusal apart from a request for help, which gives no invocation
    // either.
    QVERIFY(line.help.isEmpty());
    QVERIFY2(line.error.contains(named), qPrintable(line.error));
}

// Covers --help and -h before and after a command. Several lines would be usage errors without it,
// such as "get" with no parameter or port, so the request for help has to win over those checks.
void CommandLineTest::helpAnywhere_givesThatCommandsHelp_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("usage"); // the usage line the help starts with names this

    QTest::newRow("program") << "--help"
                             << "[全局选项] 命令";
    QTest::newRow("program, short") << "-h"
                                    << "[全局选项] 命令";
    // No command has been named yet, so the program's help is due, not an error about the missing
    // command.
    QTest::newRow("after global options") << "--port P --help"
                                          << "[全局选项] 命令";
    QTest::newRow("get") << "get --help"
                         << "get 参数";
    QTest::newRow("set, among its arguments") << "--port P set brightness --help"
                                              << "set 参数";
    QTest::newRow("monitor") << "monitor -h"
                             << "monitor current";
    QTest::newRow("probe") << "probe --help"
                           << "probe";
}

void CommandLineTest::helpAnywhere_givesThatCommandsHelp()
{
    QFETCH(QString, arguments);
    QFETCH(QString, usage);

    const CommandLine line = parse_command_line(arguments.split(u' '));
    QVERIFY(!line.invocation);
    QVERIFY(line.help.startsWith(u"用法："));
    // Looks at the first line only; a command's name further down in the text would otherwise
    // satisfy the check.
    QVERIFY2(line.help.section(u'\n', 0, 0).contains(usage), qPrintable(line.help));
}

// Compares the help texts with the tables from verbs() and cli_parameters(), so an entry added
// there without appearing in the help fails here.
void CommandLineTest::programHelp_listsEveryCommandAndParameter()
{
    const QString help = parse_command_line({u"--help"_s}).help;
    const QString get_help = parse_command_line({u"get"_s, u"--help"_s}).help;
    // As a terminal shows it: a CJK character takes two columns.
    const auto column_of = [](QStringView line, qsizetype at) {
        // Counts screen columns before the given index. For two spaces, two CJK characters and two
        // spaces the index is 6, but the column is 2 + 4 + 2 = 8.
        qsizetype column = 0;
        for (const QChar c : line.first(at))
            column += c.unicode() >= 0x2E80 ? 2 : 1;
        return column;
    };
    // Collects the distinct columns where summaries start; a single element at the end means they
    // are aligned.
    QSet<qsizetype> summary_columns;
    for (const Verb &verb : verbs()) {
        const QString start = u"  "_s + verb.synopsis + u"  "_s;
        // filter() matches anywhere in a line. The two spaces on either side keep a synopsis from
        // matching where it is merely the start of a longer one.
        const QStringList lines = help.split(u'\n').filter(start);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.front().startsWith(start) && lines.front().endsWith(u"  "_s + verb.summary),
                 qPrintable(lines.front()));
        // A synopsis of 30 characters or more is left out of the alignment check, though its line
        // must still exist.
        if (verb.synopsis.size() < 30)
            summary_columns.insert(column_of(lines.front(), lines.front().indexOf(verb.summary)));
    }
    QCOMPARE(summary_columns.size(), 1); // the summaries line up
    for (const CliParameter &parameter : cli_parameters()) {
        // The word boundaries stop a name from being found inside a longer one, since an
        // underscore counts as part of a word. The name enters the pattern unescaped, so it must
        // hold no special characters.
        const QRegularExpression word(u"\\b"_s + parameter.name + u"\\b"_s);
        QVERIFY2(help.contains(word), qPrintable(parameter.name));
        // Searches only after the first 参数： heading. If the heading is missing, section() gives an
        // empty string and the check fails.
        QVERIFY2(get_help.section(u"参数："_s, 1).contains(word), qPrintable(parameter.name));
    }
}

void CommandLineTest::version_amongGlobalOptions_data()
{
    QTest::addColumn<QString>("arguments");

    QTest::newRow("alone") << "--version";
    QTest::newRow("after global options") << "--json --port=P --timeout 2s --version";
    // The command that follows has no port and would be refused on its own, so --version must
    // settle the outcome before the rest is judged.
    QTest::newRow("before a command") << "--version get brightness A";
}

void CommandLineTest::version_amongGlobalOptions()
{
    QFETCH(QString, arguments);

    const CommandLine line = parse_command_line(arguments.split(u' '));
    QVERIFY2(!line.invocation && line.error.isEmpty(), qPrintable(line.error));
    // The version text travels in the help field, with its line feed, and must match exactly.
    QCOMPARE(line.help, u"light_controller_cli %1\n"_s.arg(QLatin1StringView(lc::common::VERSION)));
}

// The unit is optional and a bare number means milliseconds. Fractions pass when they come to
// whole milliseconds: 1.5s is 1500, while 0.5 without a unit is refused.
void CommandLineTest::duration_acceptsMillisecondsAndSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ms"); // -1: refused

    QTest::newRow("bare number") << "500" << 500;
    QTest::newRow("milliseconds") << "500ms" << 500;
    QTest::newRow("seconds") << "2s" << 2000;
    QTest::newRow("fraction of seconds") << "1.5s" << 1500;
    QTest::newRow("fraction of a millisecond") << "0.5" << -1;
    QTest::newRow("zero") << "0ms" << -1;
    QTest::newRow("negative") << "-5" << -1;
    QTest::newRow("minutes") << "1m" << -1;
    QTest::newRow("space before unit") << "5 s" << -1;
    QTest::newRow("line feed after seconds") << "8s\n" << -1;
    QTest::newRow("line feed after number") << "128\n" << -1;
    QTest::newRow("line feed before") << "\n128" << -1;
    // One second past 3600, which pins that long durations are refused and not cut down to a
    // limit.
    QTest::newRow("more than an hour") << "3601s" << -1;
    QTest::newRow("empty") << "" << -1;
}

void CommandLineTest::duration_acceptsMillisecondsAndSeconds()
{
    QFETCH(QString, text);
    QFETCH(int, ms);

    // A refusal is an empty optional. Folding it into -1 is unambiguous because negative durations
    // are refused themselves.
    QCOMPARE(duration_ms(text).value_or(-1), ms);
}

// Supplies a main() with a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
