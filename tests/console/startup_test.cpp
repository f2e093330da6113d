/*
 * Starts the built programs in prepared environments and judges them by exit status, standard
 * output and standard error. The tests go through run(), which applies their environment changes
 * and returns a Run. Many of them name a failure or action in LIGHT_CONTROLLER_TEST_ACTION and
 * then look for the box text in standard error. Temporary folders hold copied programs,
 * configuration and crash logs, so the build folder and the user's own files stay out of the
 * tests. LC_BIN_DIR must name the folder with the built programs beforehand.
 */
#include "common/version.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

#ifdef Q_OS_WIN
const QString PROGRAM_SUFFIX = QStringLiteral(".exe");
const QString MODULE_SUFFIX = QStringLiteral(".dll");
// The version is taken from the common header, so the expected command follows a version change
// without an edit here.
const QString INSTALL_COMMAND =
    QStringLiteral("light-controller-console-%1-win64-setup.exe /S").arg(QLatin1String(lc::common::VERSION));
// This is the system loader's own wording, which the program is expected to pass on in its error
// box.
const QString NO_MODULE_TEXT = QStringLiteral("The specified module could not be found.");
#else
const QString PROGRAM_SUFFIX;
const QString MODULE_SUFFIX = QStringLiteral(".so");
const QString INSTALL_COMMAND = QStringLiteral("sudo apt install --reinstall light-controller-console");
const QString NO_MODULE_TEXT = QStringLiteral("cannot open shared object file");
#endif

// These names are built from the suffixes above. Globals of one file are initialised from top to
// bottom, so they must stay below them.
const QString LAUNCHER = QStringLiteral("light_controller_test_launcher") + PROGRAM_SUFFIX;
const QString GUI = QStringLiteral("light_controller_gui") + PROGRAM_SUFFIX;
const QString MODULE = QStringLiteral("light_controller_serial") + MODULE_SUFFIX;
// The box names the module's own file: it is what is missing or broken.
const QString SERIAL_PACKAGE = MODULE;

// The variables that name the temporary folder on this system.
QStringList temp_dir_is(const QString &path)
{
#ifdef Q_OS_WIN
    // Windows consults both variables when it looks for the temporary folder, so both are set to
    // the same path.
    return {QStringLiteral("TMP=") + path, QStringLiteral("TEMP=") + path};
#else
    return {QStringLiteral("TMPDIR=") + path};
#endif
}

} // namespace

// Runs the program as a child process: the test launcher, which is the shipped program with boxes
// written to standard error and the failures a test asks for.
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void serialModule_data();
    void serialModule();
    void failureWhileBuilding_writesCrashLogAndEndsNormally();
    void crashLog_doesNotFollowPlantedLink();
    void crashLogUnwritable_boxSaysSo();
    void exitRequest_endsWithItsStatus();
    void handlerFailure_isReportedAndWindowGoesOn();
    void noDisplay_reportsOnStderrAndEndsNormally();
    void closeWhileNoticeFetchHangs_endsAtOnceWithStatusZero();
    void qtDialogs_speakChinese_data();
    void qtDialogs_speakChinese();
    void version_printedWithoutDisplay();

private:
    // What is left of a finished child process: its exit status and its two output streams as
    // text.
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };
    // An entry of env written "NAME=value" sets a variable, and a bare "NAME" removes it from the
    // child's environment.
    static Run run(const QString &program, const QStringList &env, const QStringList &arguments = {});
    static QString bin(const QString &name)
    {
        return QDir(qEnvironmentVariable("LC_BIN_DIR")).filePath(name);
    }
    static QString launcher() { return bin(LAUNCHER); }
};

StartupTest::Run StartupTest::run(const QString &program, const QStringList &env,
                                  const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set before the caller's entries are applied, so a test can still override it, as the tests
    // without a display do with xcb.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString &pair : env) {
        // Only the first equals sign separates name from value: "A=b=c" sets A to "b=c". An entry
        // without one, such as DISPLAY, gives -1 and is removed.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            environment.remove(pair);
        else
            environment.insert(pair.left(eq), pair.mid(eq + 1));
    }
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        process.kill();
    // An exit code means something only after a normal exit, so a crash is reported as -1, a value
    // the tests never expect.
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Standard output and error are text streams: on Windows their lines end in CR LF.
    const auto text = [](const QByteArray &bytes) {
        return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    return {status, text(process.readAllStandardOutput()), text(process.readAllStandardError())};
}

void StartupTest::serialModule_data()
{
    QTest::addColumn<QByteArray>("module"); // content of the module file; empty: no file at all
    QTest::addColumn<QString>("loader_text");
    QTest::newRow("missing") << QByteArray() << NO_MODULE_TEXT;
    // The loader's wording for a broken file differs between systems, so only the module's name is
    // expected in it.
    QTest::newRow("not a library") << QByteArray("garbage") << "light_controller_serial";
}

void StartupTest::serialModule()
{
    QFETCH(QByteArray, module);
    QFETCH(QString, loader_text);
    QTemporaryDir dir;
    // The launcher is copied alone into an empty folder, because the working module lies beside
    // the original and would be found there.
    const QString program = dir.filePath(LAUNCHER);
    QVERIFY(QFile::copy(launcher(), program));
    if (!module.isEmpty()) {
        QFile file(dir.filePath(MODULE));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file object goes out of scope at the end of this block, which flushes and closes it
        // before the program starts.
        file.write(module);
    }
    const Run result = run(program, {});
    // A missing or broken module has a status of its own, unlike the failures below that end with
    // 0.
    QCOMPARE(result.status, 2);
    QVERIFY2(
        result.err.contains(
            QStringLiteral("[dialog:error] 缺少依赖 %1\n上位机需要 %1 才能读写串口:\n").arg(SERIAL_PACKAGE)),
        qPrintable(result.err));
    QVERIFY(result.err.contains(loader_text));
    // The trailing line break makes this a match of the whole line, so nothing may follow the
    // command.
    QVERIFY(result.err.contains(QStringLiteral("  2. 命令行执行:  ") + INSTALL_COMMAND + u'\n'));
}

void StartupTest::failureWhileBuilding_writesCrashLogAndEndsNormally()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("光源控制器上位机.error.log"));
    for (int crash = 0; crash < 2; ++crash) { // a second crash replaces the first report
        const Run result =
            run(launcher(), temp_dir_is(dir.path()) << QStringLiteral("LIGHT_CONTROLLER_TEST_ACTION=build"));
        // The failure is told through the box and the log, and the process still ends normally
        // with status 0.
        QCOMPARE(result.status, 0);
        const QString headline =
            QStringLiteral("std::runtime_error: injected failure while building the window");
        // The box holds its title, the exception, an empty line and the path of the log in the
        // system's own separators, in that order.
        QVERIFY2(result.err.contains(QStringLiteral("[dialog:error] 上位机异常退出\n") + headline +
                                     QStringLiteral("\n\n完整堆栈已写到:\n") + QDir::toNativeSeparators(log) +
                                     QLatin1Char('\n')),
                 qPrintable(result.err));
    }
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    QVERIFY(
        report.endsWith(QStringLiteral("std::runtime_error: injected failure while building the window\n")));
    // Two runs wrote to the same path, so a single match proves that the second report replaced
    // the first instead of being appended.
    QCOMPARE(report.count(QStringLiteral("injected failure")), 1);
    QVERIFY(report.count(QLatin1Char('\n')) > 2); // the chain of calls comes first
#ifndef Q_OS_WIN // Qt reads a Windows file's permissions from its read-only flag only
    // The mask keeps only the read bits of group and others, and both must be clear: the report is
    // readable by its owner alone.
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
#endif
}

// The log's path is prepared as a link to another file. Writing the report must leave that file's
// content alone and must not leave the link in place.
void StartupTest::crashLog_doesNotFollowPlantedLink()
{
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    QFile target(victim);
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("keep me");
    target.close();
    const QString log = dir.filePath(QStringLiteral("光源控制器上位机.error.log"));
    QVERIFY(QFile::link(victim, log));

    const Run result =
        run(launcher(), temp_dir_is(dir.path()) << QStringLiteral("LIGHT_CONTROLLER_TEST_ACTION=build"));
    QCOMPARE(result.status, 0);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("keep me"));
    // The link itself has to be gone from the path, not merely left unwritten.
    QVERIFY(!QFileInfo(log).isSymLink());
}

// The temporary folder named here is never created, so no log can be written into it. The box must
// then show a note where the path would stand, and the program must still end with 0.
void StartupTest::crashLogUnwritable_boxSaysSo()
{
    QTemporaryDir tmp;
    const Run result = run(launcher(), temp_dir_is(tmp.filePath(QStringLiteral("no/such/dir")))
                                           << QStringLiteral("LIGHT_CONTROLLER_TEST_ACTION=build"));
    QCOMPARE(result.status, 0);
    QVERIFY2(result.err.contains(QStringLiteral("完整堆栈已写到:\n(日志写不了)\n")), qPrintable(result.err));
}

// A requested exit is not a crash: its status reaches the caller unchanged, no crash box appears
// and no log is written.
void StartupTest::exitRequest_endsWithItsStatus()
{
    QTemporaryDir tmp;
    const Run result =
        run(launcher(), temp_dir_is(tmp.path()) << QStringLiteral("LIGHT_CONTROLLER_TEST_ACTION=exit:3"));
    QCOMPARE(result.status, 3);
    QVERIFY(!result.err.contains(QStringLiteral("上位机异常退出")));
    QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("光源控制器上位机.error.log"))));
}

void StartupTest::handlerFailure_isReportedAndWindowGoesOn()
{
    QTemporaryDir tmp;
    const Run result =
        run(launcher(), temp_dir_is(tmp.path()) << QStringLiteral("LIGHT_CONTROLLER_TEST_ACTION=handler"));
    QCOMPARE(result.status, 0); // the loop went on to the next handler, which ended it
    // The exception is reported on standard error, while the check below makes sure the crash box,
    // which belongs to failures that end the program, does not appear.
    QVERIFY2(result.err.contains(QStringLiteral("std::runtime_error: injected failure in a handler\n")),
             qPrintable(result.err));
    QVERIFY(!result.err.contains(QStringLiteral("上位机异常退出")));
}

// Asks for the xcb platform while removing both display variables, so Qt cannot open a display.
// Qt's fatal error would normally abort the process; here it must come out as a message with
// status 0.
void StartupTest::noDisplay_reportsOnStderrAndEndsNormally()
{
    QTemporaryDir tmp;
    const Run result = run(launcher(), temp_dir_is(tmp.path())
                                           << QStringLiteral("QT_QPA_PLATFORM=xcb")
                                           << QStringLiteral("DISPLAY") << QStringLiteral("WAYLAND_DISPLAY"));
    QCOMPARE(result.status, 0);
    QVERIFY2(result.err.contains(QStringLiteral("QtFatalError: ")), qPrintable(result.err));
}

void StartupTest::closeWhileNoticeFetchHangs_endsAtOnceWithStatusZero()
{
    QTemporaryDir tmp;
    QTcpServer silent; // accepts connections and never answers
    // No port is given, so the system picks a free one. The configuration below takes it from
    // serverPort().
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    // The module is copied too, since the program would otherwise stop at the missing dependency.
    // Working on a copy lets the configuration file lie beside the program without touching the
    // build folder.
    for (const QString &name : {LAUNCHER, MODULE})
        QVERIFY(QFile::copy(bin(name), dir.filePath(name)));
    QFile config(dir.filePath(QStringLiteral("notice_config.json")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(R"({"base_url": "http://127.0.0.1:%1", "timeout": 60})")
                     .arg(silent.serverPort())
                     .toUtf8());
    // Closing writes out buffered content, which must be on disk before the child process reads
    // it.
    config.close();

    QElapsedTimer elapsed;
    elapsed.start();
    // The home and application data folders are redirected as well, which keeps the user's own
    // files out of the run.
    const Run result =
        run(dir.filePath(LAUNCHER), temp_dir_is(tmp.path())
                                        << QStringLiteral("HOME=") + tmp.path()
                                        << QStringLiteral("APPDATA=") + tmp.path()
                                        << QStringLiteral("XDG_DATA_HOME=") + tmp.path()
                                        << QStringLiteral("LIGHT_CONTROLLER_TEST_ACTION=close:3000"));
    QCOMPARE(result.status, 0);
    // The request would hang for its 60 s time-out; the program must not wait for it.
    QVERIFY2(elapsed.elapsed() < 3000 + 10000, qPrintable(QString::number(elapsed.elapsed())));
    // A wait of zero only looks for a connection that is already queued. The system accepted it
    // while run() was blocking, and without it the quick exit would prove nothing.
    QVERIFY(silent.waitForNewConnection(0)); // the fetch was under way when the window closed
}

void StartupTest::qtDialogs_speakChinese_data()
{
    QTest::addColumn<bool>("own_tree"); // a copied tree whose qt.conf points Qt's catalogues nowhere
    QTest::addColumn<bool>("beside");   // the tree carries qtbase's catalogue in translations/
    QTest::addColumn<bool>("chinese");
    // Where the program as built finds the catalogue: Qt's folder on Linux, translations/ beside it
    // on Windows, as installed.
    QTest::newRow("as built") << false << false << true;
    QTest::newRow("folder beside the program") << true << true << true;
    // Shows that the copied tree really hides Qt's folder, so the row above proves the folder beside.
    QTest::newRow("no catalogue anywhere") << true << false << false;
}

void StartupTest::qtDialogs_speakChinese()
{
    QFETCH(bool, own_tree);
    QFETCH(bool, beside);
    QFETCH(bool, chinese);
    QTemporaryDir tmp;
    QString program = launcher();
    if (own_tree) {
        for (const QString &name : {LAUNCHER, MODULE})
            QVERIFY(QFile::copy(bin(name), tmp.filePath(name)));
        // Qt reads a qt.conf that lies beside the executable, so the copy can be given other paths
        // while the built program keeps its own.
        program = tmp.filePath(LAUNCHER);
        QFile conf(tmp.filePath(QStringLiteral("qt.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Plugins still points at Qt's real folder, because the program needs a platform plugin to
        // start. Only Translations leads to a folder that does not exist.
        conf.write(
            QStringLiteral("[Paths]\nPlugins=%1\nTranslations=%2\n")
                .arg(QLibraryInfo::path(QLibraryInfo::PluginsPath), tmp.filePath(QStringLiteral("none")))
                .toUtf8());
        conf.close();
        if (beside) {
            QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("translations")));
            const QString file = QStringLiteral("/qtbase_zh_CN.qm");
#ifdef Q_OS_WIN
            const QString catalogues = bin(QStringLiteral("translations"));
#else
            // This asks the test's own process, which the qt.conf written above does not affect,
            // so it gives Qt's real folder.
            const QString catalogues = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
            QVERIFY(QFile::copy(catalogues + file, tmp.filePath(QStringLiteral("translations")) + file));
        }
    }
    // The locale is set to C and the variables that could override it are removed, so Chinese
    // texts cannot come from the language of the machine running the test.
    const Run result = run(program, {QStringLiteral("TMPDIR=") + tmp.path(), QStringLiteral("LANG=C"),
                                     QStringLiteral("LANGUAGE"), QStringLiteral("LC_ALL"),
                                     QStringLiteral("LIGHT_CONTROLLER_TEST_ACTION=qt-texts")});
    QCOMPARE(result.status, 0);
    const qsizetype at = result.err.indexOf(QStringLiteral("[qt-texts] "));
    QVERIFY2(at >= 0, qPrintable(result.err));
    // 11 is the length of the "[qt-texts] " marker. What follows it up to the line end is split at
    // the bars, so "[qt-texts] a|b" would give a and b.
    const QStringList texts =
        result.err.mid(at + 11).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('|'));
    // Checked first because the loop below reads by index and would run out of range on a shorter
    // list.
    QCOMPARE(texts.size(), 6);
    // The file dialog's two captions, the overwrite question and three buttons: all translated,
    // or, without a catalogue, all Qt's English.
    const QStringList english = {QStringLiteral("Look in:"), QStringLiteral("File &name:"),
                                 QStringLiteral("%1 already exists.\\nDo you want to replace it?")};
    // The comparison works both ways: with a catalogue each text must differ from the English, and
    // without one it must equal it. The \\n in the question is a backslash and an n, as the texts
    // arrive on one line.
    for (int i = 0; i < english.size(); ++i)
        QVERIFY2((texts.at(i) != english.at(i)) == chinese, qPrintable(texts.at(i)));
    // The cancel button is checked under both names, so exactly the one for the expected language
    // may be present.
    QCOMPARE(texts.contains(QStringLiteral("取消")), chinese);
    QCOMPARE(texts.contains(QStringLiteral("Cancel")), !chinese);
}

void StartupTest::version_printedWithoutDisplay()
{
    // With no display to open, the shipped program answers before it builds anything of Qt's.
    const Run result = run(
        bin(GUI),
        {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY")},
        {QStringLiteral("--version")});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out,
             QStringLiteral("light_controller_gui %1\n").arg(QLatin1StringView(lc::common::VERSION)));
    // Standard error must be empty: a complaint about the missing display would show that Qt had
    // been started before the version was printed.
    QCOMPARE(result.err, QString());
}

// Windows open only in the child processes, so the test itself needs no display, just the core
// application object for processes and sockets.
QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"
