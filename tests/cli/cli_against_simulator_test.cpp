/*
 * Runs the built command-line program as a child process against a simulated controller or a bare
 * pseudo-terminal, and checks its exit status, its output and the frames that reached the port. A
 * typical test starts the peer, passes its port to run_cli and then compares sim.new_frames(),
 * which hands out the frames since the previous call; a test that prepares state with earlier
 * commands therefore calls it once to drop their frames. Tests that must act while the program
 * runs hold a CliProcess instead and call finish() at the end.
 */
#include "common/version.h"
#include "link/parameter_set.h"
#include "pty_pair.h"
#include "simulated_controller.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

constexpr int SEED = 1313;
// Longest wait for the program to end. Past it finish() kills the process and the status stays -1,
// which no test expects.
constexpr int RUN_WAIT_MS = 20000;
// Frames that write a value: a function letter followed by a channel letter and digits, or by digits.
const QRegularExpression WRITE_FRAME(u"^S[A-Z](?:[A-D][0-9]+)+#$|^S[A-Z][0-9]+#$"_s);

// What one run left behind. A status of -1 means it was killed after RUN_WAIT_MS, -2 that it did
// not exit normally; other values are the program's own exit code.
struct Run
{
    int status = -1;
    QString out;
    QString err;

    // Empty lines are dropped, so the newline at the end adds no item and an empty output gives an
    // empty list.
    QStringList lines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
    // Parses each output line on its own. A line that is not a JSON object becomes an empty
    // object, so the size counts lines and the content has to be checked as well.
    QList<QJsonObject> objects() const
    {
        QList<QJsonObject> objects;
        for (const QString &line : lines())
            objects.append(QJsonDocument::fromJson(line.toUtf8()).object());
        return objects;
    }
};

// The folder comes from the environment variable LC_BIN_DIR, which has to be set for the test run.
QString cli_path()
{
    return QDir(qEnvironmentVariable("LC_BIN_DIR")).filePath(u"light_controller_cli"_s);
}

// The program started with its arguments; the caller may play the controller before it ends.
class CliProcess
{
public:
    explicit CliProcess(const QStringList &arguments, const QStringList &environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Entries have the form NAME=value and are added to the inherited environment. Only the
        // first "=" splits, so a value may hold more of them.
        for (const QString &entry : environment)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        _process.setProcessEnvironment(env);
        _process.start(cli_path(), arguments);
        // Waits for the start so that the caller can use process() and its process id at once.
        _process.waitForStarted(5000);
    }

    QProcess &process() { return _process; }

    // Waits for the end and collects the output nobody has read yet. What a test already took
    // through process() is not in the result.
    Run finish()
    {
        Run run;
        // The process may have ended already while the test played the controller.
        if (_process.state() != QProcess::NotRunning && !_process.waitForFinished(RUN_WAIT_MS)) {
            // The second wait lets the killed child end before the QProcess is destroyed. Its
            // output is dropped.
            _process.kill();
            _process.waitForFinished();
            return run;
        }
        run.status = _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -2;
        run.out = QString::fromUtf8(_process.readAllStandardOutput());
        run.err = QString::fromUtf8(_process.readAllStandardError());
        return run;
    }

private:
    QProcess _process;
};

Run run_cli(const QStringList &arguments, const QStringList &environment = {})
{
    return CliProcess(arguments, environment).finish();
}

// Splits the command line at single spaces and knows no quoting. Arguments that may hold a space,
// such as file paths, are therefore passed to run_cli as a list instead.
QStringList on_port(const QString &port, const QString &command_line)
{
    return QStringList{u"--port"_s, port} + command_line.split(u' ');
}

// Keeps the frames that carry digits, in their order: SLA0033# and SU0000# stay, while the queries
// SLA# and SZ# are left out.
QStringList writes(const QStringList &frames)
{
    QStringList found;
    for (const QString &frame : frames) {
        if (WRITE_FRAME.match(frame).hasMatch())
            found.append(frame);
    }
    return found;
}

// A file that cannot be opened gives empty bytes, just as an empty file does.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content. The file is flushed and closed on return, so a program started next
// reads all of it.
void write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Waits until the program wrote at least `count` lines on its standard output.
bool wait_for_lines(QProcess &process, QByteArray &seen, int count)
{
    QDeadlineTimer deadline(10000);
    // Waits in slices of 100 ms, so a program that falls silent costs no more than the deadline.
    // Counting newlines leaves out a last line that is only half written.
    while (seen.count('\n') < count && !deadline.hasExpired()) {
        process.waitForReadyRead(100);
        // These bytes are gone from the process afterwards; a caller that needs the whole output
        // joins seen with what finish() returns.
        seen += process.readAllStandardOutput();
    }
    return seen.count('\n') >= count;
}

} // namespace

// Each private slot is a test, and a slot ending in _data fills the table for the test with the
// rest of its name. The exit statuses expected here are 0 for success, 2 for a usage error or a
// refused file, 3 for no answer, 4 for an error reply, 5 for a port that cannot be opened or is
// lost, and 6 for a mismatch found by --verify.
class CliAgainstSimulatorTest : public QObject
{
    Q_OBJECT

private slots:
    void help_printsUsageAndSucceeds();
    void version_printsNameAndVersionWithoutOpeningThePort();
    void usageError_exits2AndSendsNothing();
    void ports_listsExtraPortsFromEnvironment();
    void get_printsReportedValues_data();
    void get_printsReportedValues();
    void getAll_json_everyValueOfEveryChannelAndNoWrite();
    void set_printsReportedValueAndSendsOneFrame_data();
    void set_printsReportedValueAndSendsOneFrame();
    void set_json_namesClampedChannels();
    void send_printsParsedAndRawReplies_data();
    void send_printsParsedAndRawReplies();
    void dump_thenApply_restoresAndSavesLast();
    void dump_toStandardOutput_isALoadableFile();
    void applyVerify_clampedValue_exits6AndLists();
    void apply_refusedFile_writesNothing_data();
    void apply_refusedFile_writesNothing();
    void monitor_headerThenSamplesUntilInterrupted();
    void probe_answeringController_printsChannelCount();
    void probeAll_findsTheControllerAmongPorts();
    void silentController_exits3_data();
    void silentController_exits3();
    void silentDump_leavesExistingFileWhole();
    void noisyLink_getAllAndSetStillRight();
    void errorReply_exits4AndNamesIt();
    void missingPort_exits5WithTheReason();
    void portGoneWhileMonitoring_exits5();
    void portGoneWhileWaiting_exits5WithoutWaitingOutTheTimeout();
};

void CliAgainstSimulatorTest::help_printsUsageAndSucceeds()
{
    // No port is given, so the help must not ask for one.
    const Run run = run_cli({u"--help"_s});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.startsWith(u"用法：light_controller_cli"));
    QVERIFY(run.out.contains(u"退出状态"));
}

void CliAgainstSimulatorTest::version_printsNameAndVersionWithoutOpeningThePort()
{
    // This port does not exist: trying to open it would end in status 5, as in
    // missingPort_exits5WithTheReason.
    const Run run = run_cli({u"--port"_s, u"/nonexistent/ttyLC"_s, u"--version"_s});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"light_controller_cli %1\n"_s.arg(QLatin1StringView(lc::common::VERSION)));
    QCOMPARE(run.err, QString());
}

void CliAgainstSimulatorTest::usageError_exits2AndSendsNothing()
{
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());

    // Brightness ends at 255, so 256 is the first value that must be refused before the port sees
    // a frame.
    const Run run = run_cli(on_port(sim.port(), u"set brightness A 256"_s));

    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(u"256"), qPrintable(run.err));
    // Gives a frame sent by mistake 100 ms to reach the simulator; checking at once could miss it.
    QTest::qWait(100);
    QCOMPARE(sim.new_frames(), QStringList());
}

void CliAgainstSimulatorTest::ports_listsExtraPortsFromEnvironment()
{
    const Run run =
        run_cli({u"--json"_s, u"ports"_s},
                {u"LIGHT_CONTROLLER_EXTRA_PORTS=/tmp/ttyA%1/tmp/ttyB"_s.arg(QDir::listSeparator())});

    QCOMPARE(run.status, 0);
    const QList<QJsonObject> objects = run.objects();
    // The list may begin with ports the machine itself has, so only the last two entries are
    // compared, in the order in which the variable names them.
    QVERIFY(objects.size() >= 2);
    QCOMPARE(objects.at(objects.size() - 2).value(u"port").toString(), u"/tmp/ttyA"_s);
    QCOMPARE(objects.constLast().value(u"port").toString(), u"/tmp/ttyB"_s);
}

// Each row holds a command, the single frame it may send and the lines it prints, joined by "|".
void CliAgainstSimulatorTest::get_printsReportedValues_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("printed");

    // The simulator's factory values; the current of a dark channel is a few mV of offset.
    // clang-format off
    QTest::newRow("one channel") << "get brightness A" << "SLA#" << "brightness A 255";
    // Without a channel one frame asks for all four, and the reply is printed as a line for each
    // channel.
    QTest::newRow("four channels") << "get mode" << "STABCD#" << "mode A steady|mode B steady|mode C steady|mode D steady";
    QTest::newRow("named value") << "get source C" << "SMC#" << "source C in";
    QTest::newRow("wide value") << "get on_time_us D" << "SOD#" << "on_time_us D 1000";
    QTest::newRow("flag") << "get trigger_invert B" << "SIB#" << "trigger_invert B false";
    QTest::newRow("reading") << "get output A" << "SNA#" << "output A 1";
    QTest::newRow("fan") << "get fan" << "SF#" << "fan on";
    QTest::newRow("channel count") << "get channels" << "SZ#" << "channels 4";
    // clang-format on
}

void CliAgainstSimulatorTest::get_printsReportedValues()
{
    QFETCH(QString, command);
    QFETCH(QString, frame);
    QFETCH(QString, printed);
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());

    const Run run = run_cli(on_port(sim.port(), command));

    QCOMPARE(run.status, 0);
    QCOMPARE(run.lines(), printed.split(u'|'));
    QCOMPARE(sim.new_frames(), QStringList{frame});
}

void CliAgainstSimulatorTest::getAll_json_everyValueOfEveryChannelAndNoWrite()
{
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());
    // Differs from the factory value 255, so the 77 expected below can only come from the
    // controller.
    QCOMPARE(run_cli(on_port(sim.port(), u"set brightness B 77"_s)).status, 0);
    // Drops the frames of the set above; its SLB0077# would otherwise count as a write in the last
    // check.
    sim.new_frames();

    const Run run = run_cli({u"--json"_s, u"--port"_s, sim.port(), u"get"_s, u"all"_s});

    QCOMPARE(run.status, 0);
    // Everything arrives as one object on one line, not as a line for each channel.
    QCOMPARE(run.objects().size(), 1);
    const QJsonObject all = run.objects().constFirst();
    QCOMPARE(all.value(u"channel_count").toInt(), 4);
    QCOMPARE(all.value(u"fan").toString(), u"on"_s);
    const QJsonObject channels = all.value(u"channels").toObject();
    QCOMPARE(channels.keys(), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    for (const QString &letter : channels.keys())
        QCOMPARE(channels.value(letter).toObject().size(), 13 + 2); // the settings, level and output
    QCOMPARE(channels.value(u"B").toObject().value(u"brightness").toInt(), 77);
    QCOMPARE(channels.value(u"A").toObject().value(u"switch").toString(), u"on"_s);
    // The default of true makes a missing or non-boolean member fail the comparison instead of
    // passing as false.
    QCOMPARE(channels.value(u"A").toObject().value(u"trigger_invert").toBool(true), false);
    QCOMPARE(writes(sim.new_frames()), QStringList());
}

void CliAgainstSimulatorTest::set_printsReportedValueAndSendsOneFrame_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("note"); // on standard error when the controller clamped; empty: none

    // clang-format off
    QTest::newRow("number") << "set brightness A 128" << "SLA0128#" << "brightness A 128" << "";
    // The name becomes the number the frame carries, padded to four digits: strobe is 2, hence
    // B0002. The reply is turned back into the name.
    QTest::newRow("mode by name") << "set mode B strobe" << "STB0002#" << "mode B strobe" << "";
    QTest::newRow("switch off") << "set switch C off" << "SWC0001#" << "switch C off" << "";
    QTest::newRow("flag") << "set trigger_invert A true" << "SIA0001#" << "trigger_invert A true" << "";
    QTest::newRow("fan") << "set fan off" << "SF0000#" << "fan off" << "";
    // The function letter stands once and a group for each channel follows, so all four values
    // travel in one frame.
    QTest::newRow("every channel") << "set brightness all 10" << "SLA0010B0010C0010D0010#"
                                   << "brightness A 10|brightness B 10|brightness C 10|brightness D 10" << "";
    // The frame carries the 5000 asked for. The controller answers 1000, which is what gets
    // printed, and the difference from the request brings the note.
    QTest::newRow("clamped by the controller") << "set debounce_ms A 5000" << "SGA5000#" << "debounce_ms A 1000"
                                               << "请求 5000，控制器回报 1000";
    // Here the program itself cuts 40000000 to 30000000 before sending. The reply then equals the
    // frame but not the request, and the note must appear all the same. This value takes eight
    // digits where the other rows use four.
    QTest::newRow("timer limited before sending") << "set on_time_us B 40000000" << "SOB30000000#"
                                                  << "on_time_us B 30000000" << "请求 40000000，控制器回报 30000000";
    // clang-format on
}

void CliAgainstSimulatorTest::set_printsReportedValueAndSendsOneFrame()
{
    QFETCH(QString, command);
    QFETCH(QString, frame);
    QFETCH(QString, printed);
    QFETCH(QString, note);
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());

    const Run run = run_cli(on_port(sim.port(), command));

    QCOMPARE(run.status, 0);
    QCOMPARE(run.lines(), printed.split(u'|'));
    QCOMPARE(sim.new_frames(), QStringList{frame});
    // When nothing was clamped, standard error must be empty, so a stray warning fails the test
    // too.
    if (note.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(note), qPrintable(run.err));
}

void CliAgainstSimulatorTest::set_json_namesClampedChannels()
{
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());

    // The controller does not hold a burst count of 0 and reports 1. All four channels are thus
    // listed as clamped, while requested keeps the 0 asked for.
    const Run run =
        run_cli({u"--json"_s, u"--port"_s, sim.port(), u"set"_s, u"burst_count"_s, u"all"_s, u"0"_s});

    QCOMPARE(run.status, 0);
    QCOMPARE(run.objects().size(), 1);
    const QJsonObject set = run.objects().constFirst();
    // The default of -1 tells a real 0 from a missing member.
    QCOMPARE(set.value(u"requested").toInt(-1), 0);
    QCOMPARE(set.value(u"values").toObject().value(u"D").toInt(), 1);
    QCOMPARE(set.value(u"clamped").toArray().size(), 4);
}

void CliAgainstSimulatorTest::send_printsParsedAndRawReplies_data()
{
    QTest::addColumn<QString>("chunks"); // how the simulator cuts its replies
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text"); // standard output, lines joined by "|"
    QTest::addColumn<QString>("json");

    // Byte by byte the same text arrives in a dozen reads; the output must not show how it was cut.
    const QString answered = uR"(应答 L brightness A 255 B 255|原始 "LA0255B0255")"_s;
    const QString answered_json =
        uR"({"function":"L","parameter":"brightness","error_reply":false,"values":{"A":255,"B":255},"raw":"LA0255B0255"})"_s;
    // A is accepted at 100 and B is refused with XXXX in place of digits. In JSON that makes two
    // objects, whose raw text grows from LA0100 to LA0100BXXXX, while the plain form prints the
    // raw text once at the end.
    const QString refused = uR"(应答 L brightness A 100|错误应答 L brightness B|原始 "LA0100BXXXX")"_s;
    const QString refused_json =
        uR"({"function":"L","parameter":"brightness","error_reply":false,"values":{"A":100},"raw":"LA0100"}|)"
        uR"({"function":"L","parameter":"brightness","error_reply":true,"channel":"B","raw":"LA0100BXXXX"})"_s;
    // clang-format off
    QTest::newRow("answered") << "whole" << "SLAB#" << 0 << answered << answered_json;
    QTest::newRow("answered byte by byte") << "byte" << "SLAB#" << 0 << answered << answered_json;
    QTest::newRow("whole-controller value") << "byte" << "SZ#" << 0 << uR"(应答 Z channels 4|原始 "Z0004")"_s
                                            << uR"({"function":"Z","parameter":"channels","error_reply":false,"value":4,"raw":"Z0004"})"_s;
    QTest::newRow("refused after a group") << "whole" << "SLA0100B0300#" << 4 << refused << refused_json;
    QTest::newRow("refused, byte by byte") << "byte" << "SLA0100B0300#" << 4 << refused << refused_json;
    // No reply comes at all, so the run ends with status 3 after its time-out and leaves standard
    // output empty.
    QTest::newRow("function the controller lacks") << "whole" << "SE#" << 3 << "" << "";
    // A whole-controller refusal carries no groups: after the L reply it is T's, not L refusing T.
    QTest::newRow("global refused after a reply") << "whole" << "SLA#ST0009#" << 4
        << uR"(应答 L brightness A 255|错误应答 T mode|原始 "LA0255TXXXX")"_s
        << uR"({"function":"L","parameter":"brightness","error_reply":false,"values":{"A":255},"raw":"LA0255"}|)"
           uR"({"function":"T","parameter":"mode","error_reply":true,"channel":null,"raw":"TXXXX"})"_s;
    // clang-format on
}

void CliAgainstSimulatorTest::send_printsParsedAndRawReplies()
{
    QFETCH(QString, chunks);
    QFETCH(QString, frame);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QString, json);
    SimulatedController sim({u"--chunks"_s, chunks}, SEED);
    QVERIFY(sim.started());
    const QStringList send{u"--timeout"_s, u"300ms"_s, u"--port"_s, sim.port(), u"send"_s, frame};

    // Both runs talk to the same simulator, and the second starts from the state the first left. A
    // row must therefore get the same reply twice, and its frames are expected twice below.
    const Run lines = run_cli(send);
    const Run objects = run_cli(QStringList{u"--json"_s} + send);

    QCOMPARE(lines.status, status);
    QCOMPARE(lines.lines(), text.split(u'|', Qt::SkipEmptyParts));
    QCOMPARE(objects.status, status);
    QCOMPARE(objects.lines(), json.split(u'|', Qt::SkipEmptyParts));
    // The simulator lists each frame of a send apart.
    QStringList frames;
    // The split removes the end mark, so it is put back: SLA#ST0009# gives SLA# and ST0009#.
    for (const QString &one : frame.split(u'#', Qt::SkipEmptyParts))
        frames << one + u'#';
    QCOMPARE(sim.new_frames(), frames + frames);
}

void CliAgainstSimulatorTest::dump_thenApply_restoresAndSavesLast()
{
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());
    QCOMPARE(run_cli(on_port(sim.port(), u"set brightness A 33"_s)).status, 0);
    const QTemporaryDir dir;
    // The space and the non-ASCII characters check that the path survives both the argument list
    // and the file access.
    const QString path = dir.filePath(u"工位 1.json"_s);

    const Run dumped = run_cli({u"--port"_s, sim.port(), u"dump"_s, path});
    QCOMPARE(dumped.status, 0);
    // Reading the dump with the library's own loader keeps this check independent of how the file
    // is laid out.
    const lc::link::ParseResult loaded = lc::link::load_parameter_set(path);
    QVERIFY(loaded.file);
    // Channels count from 0 for A, and values are keyed by the function letter of their frames: L
    // is brightness.
    QCOMPARE(loaded.file->set.channels[0].value(u'L'), 33);

    // These two commands move the controller away from the dump, so apply has exactly two values
    // to restore: brightness A to 33 and mode D to steady, which is 0.
    QCOMPARE(run_cli(on_port(sim.port(), u"set brightness A 200"_s)).status, 0);
    QCOMPARE(run_cli(on_port(sim.port(), u"set mode D trigger"_s)).status, 0);
    sim.new_frames();
    const Run applied = run_cli({u"--port"_s, sim.port(), u"apply"_s, path, u"--verify"_s, u"--save"_s});

    QCOMPARE(applied.status, 0);
    QCOMPARE(applied.lines(), QStringList{u"已写入 2 帧，控制器已保存"_s});
    const QStringList frames = sim.new_frames();
    // Only values that differ from the file are written. The save frame SU0000# also matches the
    // write pattern and so comes third, though the message above counts just the 2 value frames.
    QCOMPARE(writes(frames), (QStringList{u"SLA0033#"_s, u"STD0000#"_s, u"SU0000#"_s}));
    QCOMPARE(frames.constLast(), u"SU0000#"_s); // sent after the read-back, and still not lost at exit
    QCOMPARE(run_cli(on_port(sim.port(), u"get brightness A"_s)).lines(), QStringList{u"brightness A 33"_s});
}

void CliAgainstSimulatorTest::dump_toStandardOutput_isALoadableFile()
{
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());

    // Both forms must load as a parameter file; only the layout differs, with one line under
    // --json and more than one without it.
    for (const bool json : {false, true}) {
        const QStringList options = json ? QStringList{u"--json"_s} : QStringList{};
        const Run run = run_cli(options + QStringList{u"--port"_s, sim.port(), u"dump"_s});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.lines().size() == 1, json); // JSON Lines: the file on one line
        const lc::link::ParseResult parsed = lc::link::parse_parameter_set(run.out.toUtf8());
        QVERIFY(parsed.file);
        // Channel D's on_time_us, still at the factory value the get table shows.
        QCOMPARE(parsed.file->set.channels[3].value(u'O'), 1000);
    }
}

void CliAgainstSimulatorTest::applyVerify_clampedValue_exits6AndLists()
{
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"p.json"_s);
    QCOMPARE(run_cli({u"--port"_s, sim.port(), u"dump"_s, path}).status, 0);
    // Within the file's range, above what this controller holds: it clamps to 1000.
    write_file(path, file_bytes(path).replace("\"debounce_ms\": 1,", "\"debounce_ms\": 5000,"));

    const Run verified = run_cli({u"--json"_s, u"--port"_s, sim.port(), u"apply"_s, path, u"--verify"_s});
    QCOMPARE(verified.status, 6);
    QCOMPARE(verified.objects().size(), 1);
    QStringList mismatches;
    for (const QJsonValue row : verified.objects().constFirst().value(u"parameters").toArray()) {
        const QJsonObject parameter = row.toObject();
        if (parameter.value(u"verdict").toString() == u"mismatch")
            mismatches.append(
                parameter.value(u"channel").toString() + u' ' + parameter.value(u"field").toString() + u' ' +
                parameter.value(u"file").toString() + u'/' + parameter.value(u"controller").toString());
    }
    // The replacement hits each occurrence of the factory value 1, one for each channel, so all
    // four differ. The file's value stands before the slash and the controller's after it.
    QCOMPARE(mismatches, (QStringList{u"A debounce_ms 5000/1000"_s, u"B debounce_ms 5000/1000"_s,
                                      u"C debounce_ms 5000/1000"_s, u"D debounce_ms 5000/1000"_s}));
    QVERIFY(verified.err.contains(u"4 个参数"));

    // The same file without --verify: the mismatch is still printed, but the status stays 0.
    const Run unverified = run_cli({u"--port"_s, sim.port(), u"apply"_s, path});
    QCOMPARE(unverified.status, 0);
    QVERIFY(unverified.out.contains(u"不一致：A debounce_ms 文件 5000，控制器 1000"));
}

// Each row spoils a good dump by replacing one piece of text, and gives what standard error must
// then mention.
void CliAgainstSimulatorTest::apply_refusedFile_writesNothing_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("problem");

    // Each opening brace becomes a bracket, which leaves the closing braces without a partner.
    QTest::newRow("not JSON") << QByteArray("{") << QByteArray("[") << "不是 JSON";
    QTest::newRow("value out of range")
        << QByteArray("\"brightness\": 255") << QByteArray("\"brightness\": 256") << "channels.A.brightness";
    QTest::newRow("other channel count")
        << QByteArray("\"channel_count\": 4") << QByteArray("\"channel_count\": 2") << "channel_count";
}

void CliAgainstSimulatorTest::apply_refusedFile_writesNothing()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, problem);
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"p.json"_s);
    QCOMPARE(run_cli({u"--port"_s, sim.port(), u"dump"_s, path}).status, 0);
    // Moves brightness A away from the dumped 255. Without this the controller would already match
    // most of the file, and an apply that wrongly went ahead could send no value and pass
    // unnoticed.
    QCOMPARE(run_cli(on_port(sim.port(), u"set brightness A 10"_s)).status, 0);
    write_file(path, file_bytes(path).replace(from, to));
    sim.new_frames();

    // With --save given, the last check also proves that no save frame goes out for a refused
    // file.
    const Run run = run_cli({u"--port"_s, sim.port(), u"apply"_s, path, u"--save"_s});

    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(problem), qPrintable(run.err));
    // Queries are allowed here; only frames that write are ruled out.
    QCOMPARE(writes(sim.new_frames()), QStringList());
}

void CliAgainstSimulatorTest::monitor_headerThenSamplesUntilInterrupted()
{
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());
    CliProcess cli(on_port(sim.port(), u"monitor current --interval 100ms --factor 2"_s));
    QByteArray seen;

    // The header and three samples, so monitoring is well under way before the interrupt.
    QVERIFY(wait_for_lines(cli.process(), seen, 4));
    ::kill(pid_t(cli.process().processId()), SIGINT);
    // An interrupt is the regular way to end monitoring, hence the status 0 expected below. The
    // samples written since the wait are collected here.
    const Run run = cli.finish();

    QCOMPARE(run.status, 0);
    // Joined in the order they were read, so a line cut between the two reads is whole again.
    const QStringList lines = QString::fromUtf8(seen + run.out.toUtf8()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.constFirst(), u"time,A_mV,A_mA,B_mV,B_mA,C_mV,C_mA,D_mV,D_mA"_s);
    // A time with milliseconds, then four pairs of whole mV and mA with one decimal. Captures 1
    // and 2 are channel A's pair; the repeated group covers B to D.
    const QRegularExpression sample(
        u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3},(\\d+),(\\d+\\.\\d)(,\\d+,\\d+\\.\\d){3}$"_s);
    for (const QString &line : lines.sliced(1)) {
        const QRegularExpressionMatch match = sample.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QCOMPARE(match.captured(2).toDouble(), match.captured(1).toDouble() * 2); // mA from the factor
    }
    // Brightness 255 on a lit channel samples near full scale.
    QVERIFY(lines.at(1).section(u',', 1, 1).toInt() > 3000);
}

void CliAgainstSimulatorTest::probe_answeringController_printsChannelCount()
{
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());

    const Run run = run_cli(on_port(sim.port(), u"probe"_s));

    QCOMPARE(run.status, 0);
    // Just the number, where "get channels" prints "channels 4" for the same frame.
    QCOMPARE(run.lines(), QStringList{u"4"_s});
    QCOMPARE(sim.new_frames(), QStringList{u"SZ#"_s});
}

void CliAgainstSimulatorTest::probeAll_findsTheControllerAmongPorts()
{
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());
    PtyPair silent;
    // Three candidates: a terminal that never answers, the simulator and a port that does not
    // exist. The missing one must be reported on standard error, yet neither it nor the silent one
    // may spoil the status once a controller is found.
    const QString extra = silent.slave_path() + QDir::listSeparator() + sim.port() + QDir::listSeparator() +
                          u"/dev/no-such-port"_s;

    const Run run = run_cli({u"--json"_s, u"--timeout"_s, u"200"_s, u"probe"_s, u"--all"_s},
                            {u"LIGHT_CONTROLLER_EXTRA_PORTS="_s + extra});

    QCOMPARE(run.status, 0);
    QCOMPARE(run.objects().size(), 1);
    QCOMPARE(run.objects().constFirst().value(u"port").toString(), sim.port());
    QCOMPARE(run.objects().constFirst().value(u"channels").toInt(), 4);
    QVERIFY2(run.err.contains(u"/dev/no-such-port"), qPrintable(run.err));

    // With the silent terminal as the sole extra port no controller is found, which counts as a
    // missing answer.
    const Run none = run_cli({u"--timeout"_s, u"200"_s, u"probe"_s, u"--all"_s},
                             {u"LIGHT_CONTROLLER_EXTRA_PORTS="_s + silent.slave_path()});
    QCOMPARE(none.status, 3);
}

void CliAgainstSimulatorTest::silentController_exits3_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("named"); // the frame standard error names

    QTest::newRow("get") << "get brightness A"
                         << "SLA#";
    QTest::newRow("get all") << "get all"
                             << "SF#";
    QTest::newRow("set") << "set fan on"
                         << "SF0001#";
    // For send the message is checked for the time-out instead of a frame: the 100ms given on the
    // command line appears as "100 ms".
    QTest::newRow("send") << "send SLA#"
                          << "100 ms";
    QTest::newRow("probe") << "probe"
                           << "SZ#";
    QTest::newRow("monitor") << "monitor current"
                             << "SQABCD#";
}

void CliAgainstSimulatorTest::silentController_exits3()
{
    QFETCH(QString, command);
    QFETCH(QString, named);
    PtyPair silent;
    QVERIFY(silent.ok());

    // Not run_cli, which returns only after the program has ended: the terminal has to be read
    // while it runs.
    CliProcess cli(QStringList{u"--timeout"_s, u"100ms"_s} + on_port(silent.slave_path(), command));
    silent.read(300); // keeps the terminal drained, as a controller that reads but never answers
    const Run run = cli.finish();

    QCOMPARE(run.status, 3);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
}

void CliAgainstSimulatorTest::silentDump_leavesExistingFileWhole()
{
    PtyPair silent;
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"p.json"_s);
    write_file(path, "kept");

    const Run run = run_cli({u"--timeout"_s, u"50"_s, u"--port"_s, silent.slave_path(), u"dump"_s, path});

    QCOMPARE(run.status, 3);
    // A dump that opened the file for writing before it had all the values would have lost this
    // content.
    QCOMPARE(file_bytes(path), QByteArray("kept"));
}

void CliAgainstSimulatorTest::noisyLink_getAllAndSetStillRight()
{
    // Adds noise and cuts the replies at random places. Only status and values are compared, not
    // frames, so the program is free to repeat one.
    SimulatedController sim({u"--noise"_s, u"0.5"_s, u"--chunks"_s, u"random"_s}, SEED);
    QVERIFY(sim.started());

    const Run set = run_cli(on_port(sim.port(), u"set delay_ms C 321"_s));
    // A second process reads the value back, so 321 must have reached the controller and not just
    // been echoed by the first run.
    const Run all = run_cli({u"--json"_s, u"--port"_s, sim.port(), u"get"_s, u"all"_s});

    QCOMPARE(set.status, 0);
    QCOMPARE(set.lines(), QStringList{u"delay_ms C 321"_s});
    QCOMPARE(all.status, 0);
    const QJsonObject channels = all.objects().constFirst().value(u"channels").toObject();
    QCOMPARE(channels.value(u"C").toObject().value(u"delay_ms").toInt(), 321);
    QCOMPARE(channels.value(u"D").toObject().value(u"on_time_us").toInt(), 1000);
}

void CliAgainstSimulatorTest::errorReply_exits4AndNamesIt()
{
    PtyPair peer;
    QVERIFY(peer.ok());

    CliProcess cli(on_port(peer.slave_path(), u"set brightness A 128"_s));
    // The test plays the controller itself. Reading all 8 bytes first means that the reply below
    // comes after the complete frame, as a real answer would.
    QCOMPARE(peer.read(5000, 8), QByteArray("SLA0128#"));
    // Function L and channel A as in the frame, with XXXX in place of the digits: the controller
    // refuses the value.
    peer.write("LAXXXX");
    const Run run = cli.finish();

    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains(u"LAXXXX"), qPrintable(run.err));
    // No value was accepted, so nothing may be printed as if it had been.
    QCOMPARE(run.out, QString());
}

void CliAgainstSimulatorTest::missingPort_exits5WithTheReason()
{
    const Run run = run_cli({u"--port"_s, u"/dev/no-such-port"_s, u"get"_s, u"all"_s});

    QCOMPARE(run.status, 5);
    // The fixed beginning is 25 characters long, so more than 30 in all means that at least 6
    // characters of a reason follow it.
    QVERIFY2(run.err.startsWith(u"无法打开串口 /dev/no-such-port：") && run.err.trimmed().size() > 30,
             qPrintable(run.err));
}

void CliAgainstSimulatorTest::portGoneWhileMonitoring_exits5()
{
    SimulatedController sim({}, SEED);
    QVERIFY(sim.started());
    CliProcess cli(on_port(sim.port(), u"monitor current --interval 100ms"_s));
    QByteArray seen;
    // The header and one sample show that the port is open and in use before the simulator is
    // ended.
    QVERIFY(wait_for_lines(cli.process(), seen, 2));

    sim.kill();
    const Run run = cli.finish();

    QCOMPARE(run.status, 5);
    QVERIFY2(run.err.contains(u"已丢失"), qPrintable(run.err));
}

void CliAgainstSimulatorTest::portGoneWhileWaiting_exits5WithoutWaitingOutTheTimeout()
{
    PtyPair peer;
    QVERIFY(peer.ok());
    // A time-out far longer than the test waits for the program: only the link's report of the
    // lost port can end it in time.
    CliProcess cli(on_port(peer.slave_path(), u"--timeout 600s get brightness A"_s));
    // Once the frame has arrived, the program has opened the port and is waiting for an answer,
    // which is the state in which the port must vanish.
    QCOMPARE(peer.read(5000, 4), QByteArray("SLA#"));

    peer.close_master();
    // This wait ends after 20 s, so a program that sat out its 600 s would be killed and report -1
    // instead of 5.
    const Run run = cli.finish();

    QCOMPARE(run.status, 5);
    QVERIFY2(run.err.contains(u"已丢失"), qPrintable(run.err));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(CliAgainstSimulatorTest)
#include "cli_against_simulator_test.moc"
