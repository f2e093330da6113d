/*
 * Gives the command line its parameter names and converts values between typed text and the
 * controller state's numbers. The table is built on the first call from the link's function rows
 * and then stays unchanged, so pointers into it remain valid. Spelling and range rules stay with
 * the link functions; here their faults only become messages.
 */
#include "cli/cli_parameter.h"

#include "cli/cli_texts.h"
#include "link/parameter_set.h"

namespace lc::cli {

const QList<CliParameter> &cli_parameters()
{
    static const QList<CliParameter> table = [] {
        QList<CliParameter> parameters;
        const auto add = [&parameters](const link::FunctionRow &row) {
            parameters.append({row.name(), row.func(), row.per_channel(), link::function_row(row.func())});
        };
        for (const link::FunctionRow &row : link::parameter_fields())
            add(row);
        add(link::function_of(link::funcs::CURRENT));
        for (const link::FunctionRow &row : link::function_table()) {
            // Current was added just above, and without this test it would appear twice.
            if (row.key && !row.in_file && row.func() != link::funcs::CURRENT)
                add(row);
        }
        return parameters;
    }();
    return table;
}

const CliParameter *cli_parameter_named(const QString &name)
{
    for (const CliParameter &parameter : cli_parameters()) {
        if (parameter.name == name)
            return &parameter;
    }
    return nullptr;
}

TypedValue typed_value(const link::FunctionRow &row, const QString &text)
{
    // A fault leaves the value empty and fills the problem: "300" against a maximum of 255 yields
    // OUT_OF_RANGE with 300 and 255.
    const link::SpelledValue spelled = link::value_of_text(row, text);
    switch (spelled.fault) {
    case link::ValueFault::None:
        return {spelled.value, {}};
    case link::ValueFault::NotNumber:
        return {std::nullopt, texts::NOT_A_NUMBER.arg(text)};
    case link::ValueFault::OutOfRange:
        return {std::nullopt, texts::OUT_OF_RANGE.arg(text).arg(row.max)};
    case link::ValueFault::UnknownName:
        return {std::nullopt, texts::NOT_A_NAME.arg(text, row.value_names().join(QStringLiteral("、")))};
    case link::ValueFault::NotFlag:
        return {std::nullopt, texts::NOT_A_FLAG.arg(text)};
    }
    return {};
}

QString reported_text(const CliParameter &parameter, qint64 value)
{
    return link::value_text(*parameter.row, value);
}

} // namespace lc::cli
