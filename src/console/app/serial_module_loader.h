#pragma once

#include "link/serial_link.h"

#include <QString>

#include <memory>

namespace lc::console {

struct SerialModule
{
    link::CreateSerialLinkFn create = nullptr; // null when the module could not be loaded
    QString error;                             // the loader's own text then
};

// Where the serial module lies: beside the executable, by its absolute path (a bare name is not
// looked up there).
QString serial_module_path();
SerialModule load_serial_module(const QString &path);

// The "missing dependency" box: its title and its text for a loader error.
QString missing_dependency_title();
QString missing_dependency_text(const QString &loader_error);

} // namespace lc::console
