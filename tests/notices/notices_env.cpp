/*
 * Gives a test its own per-user directories, a record of one log category and small file helpers.
 * Both classes work by scope: the constructor changes process-wide state and the destructor puts
 * it back. A Qt message handler is a plain function with no object to reach, so the captured lines
 * and the earlier handler live at file level, which allows for one live BridgeLogCapture at a
 * time.
 */
#include "notices_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>

#include <optional>

namespace {

const QByteArray USER_DIR_VARIABLES[] = {"HOME", "APPDATA", "XDG_DATA_HOME"};

QMutex captured_mutex;
QStringList captured;
QtMessageHandler previous_handler = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category is a char pointer that may be null, and wrapping it in QByteArray compares the
    // text instead of the addresses.
    if (context.category && QByteArray(context.category) == "kivo_bridge") {
        const QMutexLocker lock(&captured_mutex);
        captured.append(message);
        return;
    }
    previous_handler(type, context, message);
}

} // namespace

TempUserDirs::TempUserDirs()
{
    for (const QByteArray &name : USER_DIR_VARIABLES) {
        // An empty optional records that the variable was not set, so the destructor can unset it
        // instead of leaving it defined.
        _saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    qputenv("HOME", path(QStringLiteral("home")).toUtf8());
    qputenv("APPDATA", path(QStringLiteral("appdata")).toUtf8());
    qputenv("XDG_DATA_HOME", path(QStringLiteral("xdg")).toUtf8());
}

TempUserDirs::~TempUserDirs()
{
    // The destructor body runs before the members are destroyed, so the variables stop pointing
    // into _root before its directory is removed.
    for (const auto &[name, value] : _saved) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
}

QString TempUserDirs::path(const QString &relative) const
{
    return relative.isEmpty() ? _root.path() : _root.filePath(relative);
}

QString TempUserDirs::app_dir(const QString &app_id) const
{
#ifdef Q_OS_WIN
    return QDir(path(QStringLiteral("appdata"))).filePath(app_id);
#else
    return QDir(path(QStringLiteral("xdg"))).filePath(app_id);
#endif
}

BridgeLogCapture::BridgeLogCapture()
{
    captured.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("kivo_bridge.debug=true"));
    previous_handler = qInstallMessageHandler(capture);
}

BridgeLogCapture::~BridgeLogCapture()
{
    qInstallMessageHandler(previous_handler);
    QLoggingCategory::setFilterRules(QString());
}

QStringList BridgeLogCapture::lines() const
{
    const QMutexLocker lock(&captured_mutex);
    return captured;
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_file(const QString &path, const QByteArray &content)
{
    // QFile does not create missing parent directories when it opens a file.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(content);
    }
}
