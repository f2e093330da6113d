/*
 * Splits the environment variable into paths; an unset or empty one yields an empty list.
 */
#include "link/extra_ports.h"

#include <QDir>

namespace lc::link {

QStringList extra_ports_from_environment()
{
    return qEnvironmentVariable("LIGHT_CONTROLLER_EXTRA_PORTS")
        .split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

} // namespace lc::link
