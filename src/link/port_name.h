#pragma once

#include <QString>

namespace lc::link {

// The name Windows opens a serial port by. Only COM1 to COM9 are reachable by their bare names;
// COM10 and above, and virtual ports such as com0com's CNCA0, are reached through the device
// namespace alone ("\\.\COM10"). Qt adds that prefix only to names that start with an upper-case
// "COM", so a port typed as "com12" or named otherwise would not open. A name that is already a
// path is kept.
QString windows_device_path(const QString &port);

} // namespace lc::link
