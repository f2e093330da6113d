/*
 * Checks how a machine gets a stable id: raw machine text is read or made up, hashed to 32 hex
 * digits and cached in a per-application folder. The tests take the steps apart (folder name and
 * base, hash, raw text, first-line and ioreg parsing) and also run get_device_id as a whole
 * against its cache file. Tests that touch files or environment variables first create a
 * TempUserDirs and take their paths from it. The operating system is passed in as OsClass, so most
 * branches can be tested on any host.
 */
#include "notices/device_identity.h"

#include "notices_env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace lc::notices;

// Qt Test runs the private slots as tests; a slot ending in _data fills the rows for the slot of
// the same name without that ending.
class DeviceIdentityTest : public QObject
{
    Q_OBJECT

private slots:
    void appDataDir_folderName_data();
    void appDataDir_folderName();
    void appDataDir_base_data();
    void appDataDir_base();
    void deviceIdFromRaw_hashesAbc();
    void getDeviceId_computesAndCachesWithoutLineBreak();
    void getDeviceId_cacheFile_data();
    void getDeviceId_cacheFile();
    void getDeviceId_unwritableDir_returnsIdAndLogs();
    void machineRaw_linux_usesFirstNonEmptyFile();
    void machineRaw_windowsWithoutGuid_fallsBackDespiteMachineIdFiles();
    void fallback_formatsAddressAndHostName();
    void readFirstLine_data();
    void readFirstLine();
    void serialFromIoreg_data();
    void serialFromIoreg();
    void getOsInfo_namesSystemReleaseAndArchitecture();
};

void DeviceIdentityTest::appDataDir_folderName_data()
{
    QTest::addColumn<QString>("app_id");
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty is kivo") << ""
                                   << "kivo";
    QTest::newRow("safe characters kept") << "Light_Ctrl-2"
                                          << "Light_Ctrl-2";
    QTest::newRow("blank dot slash") << "a b.c/d"
                                     << "a_b_c_d";
    QTest::newRow("chinese one underscore each") << "光源控制"
                                                 << "____";
    // The emoji is two UTF-16 units in a QString. Replacing unit by unit would give "a__b", so the
    // replacement has to go by code point.
    QTest::newRow("emoji is one code point") << "a😀b"
                                             << "a_b";
    QTest::newRow("cut to 40") << QString(45, u'x') << QString(40, u'x');
    // The name has 41 characters, 39 x and two to replace; the cut to 40 leaves a single
    // underscore.
    QTest::newRow("cut after replacement")
        << QString(39, u'x') + QStringLiteral("光源") << QString(39, u'x') + u'_';
    // Dots are replaced like other unsafe characters, so an application id cannot lead out of the
    // base folder.
    QTest::newRow("parent directory cannot escape") << ".."
                                                    << "__";
}

void DeviceIdentityTest::appDataDir_folderName()
{
    QFETCH(QString, app_id);
    QFETCH(QString, folder);
    const TempUserDirs dirs;
    // OsClass::Other selects the XDG_DATA_HOME branch on every host. Native separators are
    // converted first, because Windows may return backslashes.
    QCOMPARE(QDir::fromNativeSeparators(_app_data_dir(app_id, OsClass::Other)),
             QDir(dirs.path(QStringLiteral("xdg"))).filePath(folder));
}

void DeviceIdentityTest::appDataDir_base_data()
{
    QTest::addColumn<int>("os");
    QTest::addColumn<bool>("variable_empty");
    QTest::addColumn<QString>("base"); // "~/..." lies in the home folder, anything else in the test's folder
    QTest::newRow("windows APPDATA") << int(OsClass::Windows) << false << "appdata";
    // An empty variable must count as a missing one and lead to the default below the home folder.
    QTest::newRow("windows without APPDATA") << int(OsClass::Windows) << true << "~/AppData/Roaming";
    QTest::newRow("darwin") << int(OsClass::Darwin) << false << "~/Library/Application Support";
    QTest::newRow("other XDG_DATA_HOME") << int(OsClass::Other) << false << "xdg";
    QTest::newRow("other without XDG_DATA_HOME") << int(OsClass::Other) << true << "~/.local/share";
}

void DeviceIdentityTest::appDataDir_base()
{
    QFETCH(int, os);
    QFETCH(bool, variable_empty);
    QFETCH(QString, base);
    const TempUserDirs dirs;
    if (variable_empty) {
        // This comes after dirs is created, so that the empty values replace the folders the other
        // rows expect. Both variables are cleared whichever system the row names.
        qputenv("APPDATA", "");
        qputenv("XDG_DATA_HOME", "");
    }
    // The home folder is the test's on POSIX (HOME moved), the user's profile on Windows.
    const QString expected = base.startsWith(u'~') ? QDir::homePath() + base.mid(1) : dirs.path(base);
    // With /h as the home folder, "~/.local/share" becomes /h/.local/share/app.
    QCOMPARE(QDir::fromNativeSeparators(_app_data_dir(QStringLiteral("app"), OsClass(os))),
             expected + QStringLiteral("/app"));
}

void DeviceIdentityTest::deviceIdFromRaw_hashesAbc()
{
    // The fixed value pins the hash, the upper case and the length of 32 digits. Changing any of
    // these would give a machine without a cached id a different one.
    QCOMPARE(_device_id_from_raw(QStringLiteral("abc")), QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223"));
}

void DeviceIdentityTest::getDeviceId_computesAndCachesWithoutLineBreak()
{
    const TempUserDirs dirs;
    const QString id = get_device_id(QStringLiteral("app"));
    QCOMPARE(id, _device_id_from_raw(_machine_raw()));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(id).hasMatch());
    QCOMPARE(read_file(dirs.app_dir(QStringLiteral("app")) + QStringLiteral("/device_id")), id.toUtf8());
    // Hidden files are listed too, so a temporary file left behind by the cache write would fail
    // the test.
    QCOMPARE(QDir(dirs.app_dir(QStringLiteral("app"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("device_id")});
    QCOMPARE(get_device_id(QString()), get_device_id());
}

void DeviceIdentityTest::getDeviceId_cacheFile_data()
{
    QTest::addColumn<QByteArray>("cached");
    QTest::addColumn<QString>("returned"); // empty: computed and written
    QTest::newRow("white space only is absent") << QByteArray(" \n\t ") << QString();
    QTest::newRow("empty is absent") << QByteArray() << QString();
    // One bad byte discards the whole cache file, whereas _read_first_line drops such bytes and
    // keeps the rest.
    QTest::newRow("invalid UTF-8 is absent") << QByteArray("AB\xFF") << QString();
    // The cached text is not checked for the form of an id: whatever is left after trimming is
    // returned.
    QTest::newRow("any other text is used trimmed") << QByteArray("  not-an-id \n") << "not-an-id";
    QTest::newRow("inner line break kept") << QByteArray("a\nb\n") << "a\nb";
    QTest::newRow("chinese kept") << QByteArray("设备") << "设备";
}

void DeviceIdentityTest::getDeviceId_cacheFile()
{
    QFETCH(QByteArray, cached);
    QFETCH(QString, returned);
    const TempUserDirs dirs;
    // get_device_id is called without an argument below, which uses the same "kivo" folder as an
    // empty application id.
    const QString path = dirs.app_dir(QStringLiteral("kivo")) + QStringLiteral("/device_id");
    write_file(path, cached);
    if (returned.isEmpty()) {
        const QString computed = _device_id_from_raw(_machine_raw());
        QCOMPARE(get_device_id(), computed);
        QCOMPARE(read_file(path), computed.toUtf8());
    } else {
        QCOMPARE(get_device_id(), returned);
        // A cache that was used stays as it was, byte for byte; "  not-an-id \n" is returned
        // trimmed but not rewritten.
        QCOMPARE(read_file(path), cached);
    }
}

void DeviceIdentityTest::getDeviceId_unwritableDir_returnsIdAndLogs()
{
    const TempUserDirs dirs;
    // A file where the directory should be makes the cache write fail on every system.
    write_file(dirs.app_dir(QStringLiteral("blocked")), "file, not a directory");
    const BridgeLogCapture log;
    // The cache only saves work: when it cannot be written the caller still gets the computed id,
    // and the failure shows up as a single log line.
    QCOMPARE(get_device_id(QStringLiteral("blocked")), _device_id_from_raw(_machine_raw()));
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().startsWith(QStringLiteral("device_id cache write failed: ")),
             qPrintable(log.lines().first()));
}

void DeviceIdentityTest::machineRaw_linux_usesFirstNonEmptyFile()
{
    const TempUserDirs dirs;
    const QString first = dirs.path(QStringLiteral("dbus-machine-id"));
    const QString second = dirs.path(QStringLiteral("machine-id"));
    // A file holding only white space counts as empty, so the search goes on to the second file,
    // where just the trimmed first line is used.
    write_file(first, "  \n");
    write_file(second, " 0123abcd \nsecond line\n");
    QCOMPARE(_machine_raw(OsClass::Other, {first, second}), QStringLiteral("LNX-MID-0123abcd"));
    // Now that the first file has content it wins over the second, and its carriage return must
    // not end up in the raw text, as that would change the hash.
    write_file(first, "feed\r\n");
    QCOMPARE(_machine_raw(OsClass::Other, {first, second}), QStringLiteral("LNX-MID-feed"));
    QVERIFY(_machine_raw(OsClass::Other, {dirs.path(QStringLiteral("missing"))}).startsWith(u"FALLBACK-"));
}

void DeviceIdentityTest::machineRaw_windowsWithoutGuid_fallsBackDespiteMachineIdFiles()
{
#ifdef Q_OS_WIN
    // On Windows the registry would answer before the fallback is reached.
    QSKIP("the registry holds a MachineGuid here");
#endif
    const TempUserDirs dirs;
    const QString file = dirs.path(QStringLiteral("machine-id"));
    write_file(file, "0123abcd\n");
    // Had the file been used, the result would start with "LNX-MID-" as in the test above.
    QVERIFY(_machine_raw(OsClass::Windows, {file}).startsWith(u"FALLBACK-"));
}

void DeviceIdentityTest::fallback_formatsAddressAndHostName()
{
    const QRegularExpression form(QStringLiteral("^FALLBACK-[0-9A-F]{12}-(.*)$"));
    // captured(1) is empty when nothing matches, so this comparison checks the form as well as the
    // host name.
    QCOMPARE(form.match(_fallback_machine_raw(QStringLiteral("host-1"))).captured(1),
             QStringLiteral("host-1"));
    const QString without_host = _fallback_machine_raw(QString());
    // Without a host name the last hyphen stays. The captured part is empty either way here, so
    // the match itself has to be tested.
    QVERIFY2(form.match(without_host).hasMatch() && without_host.endsWith(u'-'), qPrintable(without_host));
    // A second call must give the same address part; otherwise the id computed from it would
    // change between calls.
    QCOMPARE(_fallback_machine_raw(QString()), without_host);
}

void DeviceIdentityTest::readFirstLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("line");
    QTest::newRow("trimmed first line") << QByteArray("  abc  \ndef") << "abc";
    QTest::newRow("carriage return ends it") << QByteArray("abc\rdef") << "abc";
    // The literal is split because a hex escape takes all hex digits that follow, and "b" would be
    // read as part of it.
    QTest::newRow("undecodable bytes dropped") << QByteArray("a\xFF"
                                                             "b\n")
                                               << "ab";
    // An empty first line is the answer; the reader does not move on to "abc".
    QTest::newRow("empty first line") << QByteArray("\nabc") << "";
}

void DeviceIdentityTest::readFirstLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, line);
    const TempUserDirs dirs;
    write_file(dirs.path(QStringLiteral("f")), content);
    QCOMPARE(_read_first_line(dirs.path(QStringLiteral("f"))), line);
    // A missing file gives an empty string, the same as an empty first line, so callers treat both
    // alike.
    QCOMPARE(_read_first_line(dirs.path(QStringLiteral("missing"))), QString());
}

void DeviceIdentityTest::serialFromIoreg_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("serial");
    // The raw string spans two lines, and the UUID on the second must not be taken for the serial
    // number.
    QTest::newRow("usual form") << R"(  | "IOPlatformSerialNumber" = "C02XYZ123"
  | "IOPlatformUUID" = "ABC")"
                                << "C02XYZ123";
    QTest::newRow("no blanks") << R"("IOPlatformSerialNumber"="S1")"
                               << "S1";
    QTest::newRow("first of two") << R"("IOPlatformSerialNumber" = "A" "IOPlatformSerialNumber" = "B")"
                                  << "A";
    // An empty value and a missing key both give an empty string.
    QTest::newRow("empty value") << R"("IOPlatformSerialNumber" = "")"
                                 << "";
    QTest::newRow("missing") << R"("IOPlatformUUID" = "X")"
                             << "";
}

void DeviceIdentityTest::serialFromIoreg()
{
    QFETCH(QString, output);
    QFETCH(QString, serial);
    QCOMPARE(_serial_from_ioreg(output), serial);
}

void DeviceIdentityTest::getOsInfo_namesSystemReleaseAndArchitecture()
{
    const QString info = get_os_info();
    // The pattern checks the shape, as in "Linux 6.1 (x86_64)". Its last alternative takes any
    // system name without blanks, and the release may be empty as long as both blanks around it
    // remain.
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^(Windows|Darwin|Linux|\S+) \S* \(.*\)$)"))
                 .match(info)
                 .hasMatch(),
             qPrintable(info));
}

QTEST_GUILESS_MAIN(DeviceIdentityTest)
#include "device_identity_test.moc"
