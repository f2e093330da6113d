#pragma once

#include <QString>
#include <QStringList>

// Who this machine is to the notice service, and where the client keeps its per-user files.
namespace lc::notices {

// The three kinds of system whose sources differ. Passed in by tests to check every kind on one host.
enum class OsClass { Windows, Darwin, Other };
OsClass current_os_class();

// 32 upper-case hex digits, cached in "device_id" in the application data directory.
QString get_device_id(const QString &app_id = QStringLiteral("kivo"));
// "<system> <release> (<architecture>)", or "unknown".
QString get_os_info();

QString _app_data_dir(const QString &app_id, OsClass os = current_os_class());

inline const QStringList MACHINE_ID_FILES{QStringLiteral("/var/lib/dbus/machine-id"),
                                          QStringLiteral("/etc/machine-id")};
// Never empty: falls back to the network address and host name when the system's source is empty.
QString _machine_raw(OsClass os = current_os_class(), const QStringList &machine_id_files = MACHINE_ID_FILES);
QString _windows_machine_guid();
QString _mac_serial();
QString _serial_from_ioreg(const QString &ioreg_output);
QString _fallback_machine_raw(const QString &host_name);
QString _read_first_line(const QString &path);

// First 32 hex digits of the SHA-256 of the raw identifier's UTF-8 bytes, upper case.
QString _device_id_from_raw(const QString &raw);

} // namespace lc::notices
