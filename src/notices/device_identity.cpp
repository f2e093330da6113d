/*
 * Derives an id for the machine and describes its operating system. get_device_id returns the id
 * stored in the application's data directory if a usable one is there; otherwise it hashes a raw
 * identifier, taken from the platform's own source or else from a network address and the host
 * name, and stores the result. A stored id wins over the hardware, so it stays the same when those
 * sources change. A failed save only leaves a debug line, and the next call derives the id again.
 */
#include "notices/device_identity.h"

#include "common/atomic_file.h"
#include "notices/bridge_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSysInfo>

#include <algorithm>
#include <optional>

#ifdef Q_OS_WIN
#include <QSettings>
#else
#include <sys/utsname.h>
#endif

namespace lc::notices {

namespace {

constexpr int FOLDER_NAME_MAX = 40;
constexpr int IOREG_WAIT_MS = 5000;

QString home_joined(std::initializer_list<const char *> parts)
{
    QString path = QDir::homePath();
    for (const char *part : parts) {
        path = QDir(path).filePath(QString::fromLatin1(part));
    }
    return path;
}

QString data_base_dir(OsClass os)
{
    switch (os) {
    case OsClass::Windows: {
        // An unset variable reads as an empty string, so unset and empty both lead to the folder
        // under the home directory.
        const QString appdata = qEnvironmentVariable("APPDATA");
        return appdata.isEmpty() ? home_joined({"AppData", "Roaming"}) : appdata;
    }
    case OsClass::Darwin:
        return home_joined({"Library", "Application Support"});
    case OsClass::Other: {
        const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
        return xdg.isEmpty() ? home_joined({".local", "share"}) : xdg;
    }
    }
    return {};
}

bool folder_safe(char32_t code)
{
    return (code >= U'0' && code <= U'9') || (code >= U'A' && code <= U'Z') ||
           (code >= U'a' && code <= U'z') || code == U'_' || code == U'-';
}

// One "_" per unsafe code point, so a Chinese id of n characters gives n underscores.
QString folder_name(const QString &app_id)
{
    // UCS-4 makes each element a whole code point, so a surrogate pair takes one of the
    // FOLDER_NAME_MAX places and gives one underscore. The dot and the slash are outside the kept
    // set: "../a" becomes "___a", a single folder below the base directory.
    const QList<uint> codes = (app_id.isEmpty() ? QStringLiteral("kivo") : app_id).toUcs4();
    QString name;
    for (qsizetype i = 0; i < codes.size() && i < FOLDER_NAME_MAX; ++i) {
        name += folder_safe(codes[i]) ? QChar(char16_t(codes[i])) : QChar(u'_');
    }
    return name;
}

QString decode_dropping_invalid(const QByteArray &bytes)
{
    // fromUtf8 puts U+FFFD in place of invalid bytes, so removing it drops them; a U+FFFD validly
    // present in the input goes too.
    QString text = QString::fromUtf8(bytes);
    text.remove(QChar::ReplacementCharacter);
    return text;
}

// Null when the file cannot be opened, is not valid UTF-8 or holds only white space; get_device_id
// then derives the id and writes the file anew. Any other text is taken as the id, whatever its
// length.
std::optional<QString> cached_device_id(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Stateless makes a sequence cut off at the end of the file an error instead of being held
    // back for a next call.
    QStringDecoder strict(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The conversion to QString is what runs the decoder, so hasError() has a meaning only after
    // this line.
    const QString text = QString(strict(file.readAll())).trimmed();
    if (strict.hasError() || text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// A universally administered address is preferred, as it names the hardware rather than a bridge or VPN.
std::optional<quint64> hardware_address()
{
    std::optional<quint64> local;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        // An interface without a hardware address gives one empty part here and is skipped, as are
        // addresses longer than six octets.
        const QStringList octets = iface.hardwareAddress().split(u':');
        if (octets.size() != 6) {
            continue;
        }
        bool ok = false;
        const quint64 address = octets.join(QString()).toULongLong(&ok, 16);
        if (!ok || address == 0) {
            continue;
        }
        // Shifting by 40 leaves the first octet, whose bit 0x02 marks a locally administered
        // address. 02:00:00:00:00:01 is therefore only remembered, the first such address winning,
        // while 00:00:00:00:00:01 is returned at once.
        const bool locally_administered = (address >> 40) & 0x02;
        if (!locally_administered) {
            return address;
        }
        if (!local) {
            local = address;
        }
    }
    return local;
}

// Drawn once per process, with the multicast bit set so it can never equal a real address.
quint64 random_node()
{
    // The mask keeps 48 bits, so the value fits twelve hex digits; bit 40 is the lowest bit of the
    // first octet.
    static const quint64 node = (QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFull) | (1ull << 40);
    return node;
}

} // namespace

OsClass current_os_class()
{
#if defined(Q_OS_WIN)
    return OsClass::Windows;
#elif defined(Q_OS_MACOS)
    return OsClass::Darwin;
#else
    return OsClass::Other;
#endif
}

QString _app_data_dir(const QString &app_id, OsClass os)
{
    return QDir::toNativeSeparators(QDir(data_base_dir(os)).filePath(folder_name(app_id)));
}

// Empty for a file that cannot be opened as well as for a blank first line, which lets
// _machine_raw go on to its next path.
QString _read_first_line(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString line = decode_dropping_invalid(file.readLine());
    // readLine splits only at LF, so the CR of "abc\r\n" is cut here, along with anything after a
    // lone CR.
    const auto end =
        std::find_if(line.cbegin(), line.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    return QStringView(line.cbegin(), end).trimmed().toString();
}

QString _windows_machine_guid()
{
#ifdef Q_OS_WIN
    // The 64-bit view, which is where the GUID lives even for a 32-bit build.
    const QSettings key(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography"),
                        QSettings::Registry64Format);
    return key.value(QStringLiteral("MachineGuid")).toString().trimmed();
#else
    return {};
#endif
}

QString _serial_from_ioreg(const QString &ioreg_output)
{
    static const QRegularExpression serial(QStringLiteral(R"re("IOPlatformSerialNumber"\s*=\s*"([^"]+)")re"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    // Without a match captured(1) is a null string, which _machine_raw treats as no serial.
    return serial.match(ioreg_output).captured(1);
}

QString _mac_serial()
{
    QProcess ioreg;
    ioreg.setStandardErrorFile(QProcess::nullDevice());
    ioreg.start(QStringLiteral("ioreg"),
                {QStringLiteral("-rd1"), QStringLiteral("-c"), QStringLiteral("IOPlatformExpertDevice")});
    // This is also false when the program could not be started. After a time-out, the second wait
    // lets the killed child end before the QProcess is destroyed.
    if (!ioreg.waitForFinished(IOREG_WAIT_MS)) {
        ioreg.kill();
        ioreg.waitForFinished();
        return {};
    }
    if (ioreg.exitStatus() != QProcess::NormalExit || ioreg.exitCode() != 0) {
        return {};
    }
    return _serial_from_ioreg(decode_dropping_invalid(ioreg.readAllStandardOutput()));
}

QString _fallback_machine_raw(const QString &host_name)
{
    // With no hardware address the node differs from one process to the next, so only the cached
    // file keeps the id constant then.
    const quint64 node = hardware_address().value_or(random_node());
    // Padding restores leading zero octets: 0x1A2B3C4D5E has ten digits and becomes 001A2B3C4D5E.
    const QString hex = QString::number(node, 16).rightJustified(12, u'0').toUpper();
    return QStringLiteral("FALLBACK-") + hex + u'-' + host_name;
}

// An empty platform source leaves the switch and ends in the fallback. The prefix is part of the
// hashed text, so changing one gives every machine that uses it and has no cached file a different
// id.
QString _machine_raw(OsClass os, const QStringList &machine_id_files)
{
    switch (os) {
    case OsClass::Windows:
        if (const QString guid = _windows_machine_guid(); !guid.isEmpty()) {
            return QStringLiteral("WIN-MG-") + guid;
        }
        break;
    case OsClass::Darwin:
        if (const QString serial = _mac_serial(); !serial.isEmpty()) {
            return QStringLiteral("MAC-SN-") + serial;
        }
        break;
    case OsClass::Other:
        for (const QString &path : machine_id_files) {
            if (const QString line = _read_first_line(path); !line.isEmpty()) {
                return QStringLiteral("LNX-MID-") + line;
            }
        }
        break;
    }
    return _fallback_machine_raw(QSysInfo::machineHostName());
}

QString _device_id_from_raw(const QString &raw)
{
    const QByteArray digest = QCryptographicHash::hash(raw.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(32)).toUpper();
}

QString get_device_id(const QString &app_id)
{
    const QString path = QDir(_app_data_dir(app_id)).filePath(QStringLiteral("device_id"));
    if (const auto cached = cached_device_id(path)) {
        return *cached;
    }
    const QString id = _device_id_from_raw(_machine_raw());
    if (const auto failure = common::save_atomically(path, id.toUtf8(), common::MissingFolders::Create)) {
        qCDebug(lcBridge, "device_id cache write failed: %s", qUtf8Printable(*failure));
    }
    return id;
}

QString get_os_info()
{
#ifdef Q_OS_WIN
    // The names the system itself uses: "10"/"11" and PROCESSOR_ARCHITECTURE ("AMD64", "ARM64").
    QString machine = qEnvironmentVariable("PROCESSOR_ARCHITEW6432");
    // Windows sets PROCESSOR_ARCHITEW6432 only for a 32-bit process on a 64-bit system; it then
    // names the system's architecture, while PROCESSOR_ARCHITECTURE names that of the process.
    if (machine.isEmpty()) {
        machine = qEnvironmentVariable("PROCESSOR_ARCHITECTURE");
    }
    return QStringLiteral("Windows %1 (%2)").arg(QSysInfo::productVersion(), machine);
#else
    utsname names{};
    if (uname(&names) != 0) {
        return QStringLiteral("unknown");
    }
    return QStringLiteral("%1 %2 (%3)")
        .arg(QString::fromLocal8Bit(names.sysname), QString::fromLocal8Bit(names.release),
             QString::fromLocal8Bit(names.machine));
#endif
}

} // namespace lc::notices
