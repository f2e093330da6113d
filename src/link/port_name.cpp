/*
 * Puts the device prefix before bare port names.
 */
#include "link/port_name.h"

namespace lc::link {

QString windows_device_path(const QString &port)
{
    const bool path = port.contains(u'\\') || port.contains(u'/') || port.contains(u':');
    // An empty name stays empty, not a lone prefix.
    return port.isEmpty() || path ? port : QStringLiteral("\\\\.\\") + port;
}

} // namespace lc::link
