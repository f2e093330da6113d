#pragma once

#include "link/function_table.h"

#include <QList>
#include <QString>

#include <optional>

namespace lc::cli {

// A name `get` and `set` accept: every function with a parameter name, spelled as the parameter file
// spells it. The ones a file carries are settings; the others (current, level, output, channels) are
// readings, which `get` reads only.
struct CliParameter
{
    QString name;
    QChar func;
    bool per_channel = true;
    const link::FunctionRow *row = nullptr;

    bool writable() const { return row->in_file; }
};

// The settings in the parameter file's order, then the readings: current first, as the help lists
// them, since it is the one that takes a factor.
const QList<CliParameter> &cli_parameters();
const CliParameter *cli_parameter_named(const QString &name);

// A value typed on the command line, as the file spells it ("strobe", "off", "true", "128"), as the
// number the controller state keeps; or why it is no value of the parameter.
struct TypedValue
{
    std::optional<qint64> value;
    QString problem;
};
TypedValue typed_value(const link::FunctionRow &row, const QString &text);

// A value the controller reported, in the state's terms, for printing: the file's spelling where the
// parameter has one, the number otherwise.
QString reported_text(const CliParameter &parameter, qint64 value);

} // namespace lc::cli
