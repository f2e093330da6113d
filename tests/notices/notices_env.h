#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <optional>

// Points HOME, APPDATA and XDG_DATA_HOME at a fresh temporary directory, so nothing a test does
// reaches the real per-user files, and puts them back afterwards. HOME moves the home folder on
// POSIX only: Qt for Windows asks the system for the user's profile.
class TempUserDirs
{
public:
    TempUserDirs();
    ~TempUserDirs();
    TempUserDirs(const TempUserDirs &) = delete;
    TempUserDirs &operator=(const TempUserDirs &) = delete;

    QString path(const QString &relative = QString()) const;
    // Where the client of this app id keeps its files on this system: under the redirected APPDATA
    // on Windows, XDG_DATA_HOME elsewhere.
    QString app_dir(const QString &app_id) const;

private:
    QTemporaryDir _root;
    std::map<QByteArray, std::optional<QByteArray>> _saved;
};

// Enables the "kivo_bridge" debug lines and collects them while it lives.
class BridgeLogCapture
{
public:
    BridgeLogCapture();
    ~BridgeLogCapture();
    BridgeLogCapture(const BridgeLogCapture &) = delete;
    BridgeLogCapture &operator=(const BridgeLogCapture &) = delete;

    QStringList lines() const;
};

// Reads a whole file, empty when it cannot be read.
QByteArray read_file(const QString &path);
void write_file(const QString &path, const QByteArray &content);
