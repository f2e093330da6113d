#include "cli/cli_parameter.h"

#include "cli/cli_texts.h"

#include <QRegularExpression>

namespace lc::cli {

const QList<CliParameter> &cli_parameters()
{
    static const QList<CliParameter> table = [] {
        QList<CliParameter> parameters;
        for (const link::ParameterField &field : link::parameter_fields())
            parameters.append({field.key, field.func, field.func != u'F', &field});
        parameters.append({QStringLiteral("current"), u'Q'});
        parameters.append({QStringLiteral("level"), u'J'});
        parameters.append({QStringLiteral("output"), u'N'});
        parameters.append({QStringLiteral("channels"), u'Z', false});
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

TypedValue typed_value(const link::ParameterField &field, const QString &text)
{
    switch (field.kind) {
    case link::FieldKind::Number: {
        // Digits only: "+5", " 5", "5\n" and "0x10" are refused rather than guessed at.
        static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        if (!digits.match(text).hasMatch())
            return {std::nullopt, texts::NOT_A_NUMBER.arg(text)};
        if (!ok || number > field.max)
            return {std::nullopt, texts::OUT_OF_RANGE.arg(text).arg(field.max)};
        return {number, {}};
    }
    case link::FieldKind::Named: {
        const qsizetype index = field.names.indexOf(text);
        if (index < 0)
            return {std::nullopt, texts::NOT_A_NAME.arg(text, field.names.join(QStringLiteral("、")))};
        return {index, {}};
    }
    case link::FieldKind::Flag:
        if (text == u"true" || text == u"false")
            return {text == u"true" ? 1 : 0, {}};
        return {std::nullopt, texts::NOT_A_FLAG.arg(text)};
    }
    return {};
}

QString reported_text(const CliParameter &parameter, qint64 value)
{
    return parameter.field ? link::parameter_value_text(*parameter.field, value) : QString::number(value);
}

} // namespace lc::cli
