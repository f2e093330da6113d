#pragma once

#include "link/parameter_set.h"

#include <QList>
#include <QString>

#include <optional>

namespace lc::cli {

// A name `get` and `set` accept: every field of a parameter file, spelled as the file spells it,
// plus the readings that are no settings (current, level, output, channels), which `get` reads only.
struct CliParameter
{
    QString name;
    QChar func;
    bool per_channel = true;
    const link::ParameterField *field = nullptr; // null for a reading

    bool writable() const { return field != nullptr; }
};

const QList<CliParameter> &cli_parameters();
const CliParameter *cli_parameter_named(const QString &name);

// A value typed on the command line, as the file spells it ("strobe", "off", "true", "128"), as the
// number the controller state keeps; or why it is no value of the field.
struct TypedValue
{
    std::optional<qint64> value;
    QString problem;
};
TypedValue typed_value(const link::ParameterField &field, const QString &text);

// A value the controller reported, in the state's terms, for printing: the file's spelling where the
// parameter has one, the number otherwise.
QString reported_text(const CliParameter &parameter, qint64 value);

} // namespace lc::cli
