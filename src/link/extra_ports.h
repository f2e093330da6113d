#pragma once

#include <QStringList>

namespace lc::link {

// Device paths named in LIGHT_CONTROLLER_EXTRA_PORTS (separated like PATH entries), appended to
// the port list so virtual ports can be used.
QStringList extra_ports_from_environment();

} // namespace lc::link
