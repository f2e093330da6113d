#include "cli/command_line.h"

#include "cli/cli_texts.h"
#include "link/protocol.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace lc::cli {

namespace {

struct CommandInfo
{
    QString name;
    Command command;
    QString help;
    QStringList flags;      // options without a value
    QStringList valued;     // options that take one
    qsizetype min_args = 0; // positional arguments
    qsizetype max_args = 0;
};

const QList<CommandInfo> &commands()
{
    static const QList<CommandInfo> table = {
        {QStringLiteral("ports"), Command::Ports, texts::HELP_PORTS},
        {QStringLiteral("get"), Command::Get, texts::HELP_GET, {}, {QStringLiteral("--factor")}, 1, 2},
        {QStringLiteral("set"), Command::Set, texts::HELP_SET, {}, {}, 2, 3},
        {QStringLiteral("send"), Command::Send, texts::HELP_SEND, {}, {}, 1, 1},
        {QStringLiteral("dump"), Command::Dump, texts::HELP_DUMP, {}, {}, 0, 1},
        {QStringLiteral("apply"),
         Command::Apply,
         texts::HELP_APPLY,
         {QStringLiteral("--verify"), QStringLiteral("--save")},
         {},
         1,
         1},
        {QStringLiteral("monitor"),
         Command::Monitor,
         texts::HELP_MONITOR,
         {},
         {QStringLiteral("--interval"), QStringLiteral("--factor")},
         1,
         1},
        {QStringLiteral("probe"), Command::Probe, texts::HELP_PROBE, {QStringLiteral("--all")}},
    };
    return table;
}

const CommandInfo *command_named(const QString &name)
{
    for (const CommandInfo &info : commands()) {
        if (info.name == name)
            return &info;
    }
    return nullptr;
}

bool is_help(const QString &argument)
{
    return argument == u"--help" || argument == u"-h";
}

// What follows a command: options (by name, with "--name value" and "--name=value" alike) and the
// positional arguments in order.
struct CommandArguments
{
    QMap<QString, QString> options;
    QStringList positionals;
    QString error;
};

CommandArguments split_arguments(const CommandInfo &info, const QStringList &arguments)
{
    CommandArguments split;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(u'-') || argument.size() == 1) {
            split.positionals.append(argument);
            continue;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        if (info.flags.contains(name) && equals < 0) {
            split.options.insert(name, {});
        } else if (info.valued.contains(name) && equals >= 0) {
            split.options.insert(name, argument.mid(equals + 1));
        } else if (info.valued.contains(name) && i + 1 < arguments.size()) {
            split.options.insert(name, arguments.at(++i));
        } else {
            split.error = info.valued.contains(name) ? texts::MISSING_VALUE.arg(name)
                                                     : texts::UNKNOWN_OPTION.arg(argument, info.name);
            return split;
        }
    }
    if (split.positionals.size() < info.min_args || split.positionals.size() > info.max_args)
        split.error = texts::WRONG_ARGUMENTS.arg(info.name);
    return split;
}

// "A" to "D", or "all" for every channel.
std::optional<QString> channel_letters(const QString &text)
{
    if (text == u"all")
        return link::ALL_CHANNELS;
    if (text.size() == 1 && link::channel_index(text.front()) >= 0)
        return text;
    return std::nullopt;
}

// Qt's number conversions skip white space around the digits; a value that carries any, such as a
// line feed from a script, is refused rather than guessed at.
bool has_white_space(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

std::optional<double> factor_of(const QString &text)
{
    bool ok = false;
    const double factor = text.toDouble(&ok);
    return ok && !has_white_space(text) && std::isfinite(factor) ? std::optional(factor) : std::nullopt;
}

bool is_ascii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Fills in what a command's own arguments say; gives the usage error, or nothing.
class CommandReader
{
public:
    CommandReader(Invocation &invocation, const CommandArguments &arguments)
        : _invocation(invocation), _options(arguments.options), _args(arguments.positionals)
    {
    }

    QString read()
    {
        switch (_invocation.command) {
        case Command::Ports:
            return {};
        case Command::Get:
            return read_get();
        case Command::Set:
            return read_set();
        case Command::Send:
            _invocation.frame = _args.at(0);
            return is_ascii(_invocation.frame) && !_invocation.frame.isEmpty() ? QString()
                                                                               : texts::FRAME_NOT_ASCII;
        case Command::Dump:
            _invocation.file = _args.value(0);
            return {};
        case Command::Apply:
            _invocation.file = _args.at(0);
            _invocation.verify = _options.contains(QStringLiteral("--verify"));
            _invocation.save = _options.contains(QStringLiteral("--save"));
            return {};
        case Command::Monitor:
            return read_monitor();
        case Command::Probe:
            _invocation.all = _options.contains(QStringLiteral("--all"));
            return {};
        }
        return {};
    }

private:
    QString read_factor()
    {
        const auto found = _options.constFind(QStringLiteral("--factor"));
        if (found == _options.cend())
            return {};
        _invocation.factor = factor_of(*found);
        return _invocation.factor ? QString() : texts::BAD_FACTOR.arg(*found);
    }

    // The parameter and, where it has channels, the channel at `channel_at` (all four when the
    // arguments end before `end`).
    QString read_parameter(qsizetype channel_at, qsizetype end)
    {
        _invocation.parameter = cli_parameter_named(_args.at(0));
        if (!_invocation.parameter)
            return texts::UNKNOWN_PARAMETER.arg(_args.at(0));
        if (!_invocation.parameter->per_channel) {
            if (channel_at < end)
                return texts::NO_CHANNELS.arg(_invocation.parameter->name);
            return {};
        }
        const std::optional<QString> letters =
            channel_at < end ? channel_letters(_args.at(channel_at)) : link::ALL_CHANNELS;
        if (!letters)
            return texts::BAD_CHANNEL.arg(_args.at(channel_at));
        _invocation.channels = *letters;
        return {};
    }

    QString read_get()
    {
        if (const QString error = read_factor(); !error.isEmpty())
            return error;
        if (_args.at(0) == u"all")
            return _args.size() == 1 ? QString() : texts::WRONG_ARGUMENTS.arg(QStringLiteral("get all"));
        if (const QString error = read_parameter(1, _args.size()); !error.isEmpty())
            return error;
        if (_invocation.factor && _invocation.parameter->func != link::funcs::CURRENT)
            return texts::FACTOR_FOR_CURRENT;
        return {};
    }

    QString read_set()
    {
        const CliParameter *parameter = cli_parameter_named(_args.at(0));
        if (parameter && !parameter->writable())
            return texts::READ_ONLY.arg(parameter->name);
        // A channel parameter takes its channel, so "set brightness 128" names no channel.
        const qsizetype expected = parameter && !parameter->per_channel ? 2 : 3;
        if (parameter && _args.size() != expected)
            return parameter->per_channel ? texts::SET_NEEDS_CHANNEL.arg(parameter->name)
                                          : texts::NO_CHANNELS.arg(parameter->name);
        if (const QString error = read_parameter(1, _args.size() - 1); !error.isEmpty())
            return error;
        const TypedValue typed = typed_value(*parameter->row, _args.constLast());
        if (!typed.value)
            return typed.problem;
        _invocation.value = *typed.value;
        return {};
    }

    QString read_monitor()
    {
        if (_args.at(0) != u"current")
            return texts::MONITOR_WHAT.arg(_args.at(0));
        _invocation.channels = link::ALL_CHANNELS;
        if (const auto interval = _options.constFind(QStringLiteral("--interval"));
            interval != _options.cend()) {
            const std::optional<int> ms = duration_ms(*interval);
            if (!ms)
                return texts::BAD_DURATION.arg(QStringLiteral("--interval"), *interval);
            _invocation.interval_ms = *ms;
        }
        return read_factor();
    }

    Invocation &_invocation;
    const QMap<QString, QString> &_options;
    const QStringList &_args;
};

CommandLine usage_error(const QString &error)
{
    return {std::nullopt, {}, error};
}

// The global options before the command; gives the usage error, or nothing, and leaves `at` on the
// command (or on a help request).
QString read_global_options(const QStringList &arguments, qsizetype &at, Invocation &invocation)
{
    for (; at < arguments.size() && arguments.at(at).startsWith(u'-') && !is_help(arguments.at(at)); ++at) {
        const QString &argument = arguments.at(at);
        if (argument == u"--json") {
            invocation.json = true;
            continue;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        if (name != u"--port" && name != u"--baud" && name != u"--timeout")
            return texts::UNKNOWN_GLOBAL_OPTION.arg(argument);
        if (equals < 0 && at + 1 == arguments.size())
            return texts::MISSING_VALUE.arg(name);
        const QString value = equals < 0 ? arguments.at(++at) : argument.mid(equals + 1);
        if (name == u"--port") {
            invocation.port = value;
        } else if (name == u"--baud") {
            bool ok = false;
            invocation.baud = value.toInt(&ok);
            if (!ok || has_white_space(value) || invocation.baud <= 0)
                return texts::BAD_BAUD.arg(value);
        } else {
            const std::optional<int> ms = duration_ms(value);
            if (!ms)
                return texts::BAD_DURATION.arg(name, value);
            invocation.timeout_ms = *ms;
        }
    }
    return {};
}

} // namespace

CommandLine parse_command_line(const QStringList &arguments)
{
    Invocation invocation;
    qsizetype at = 0;
    if (const QString error = read_global_options(arguments, at, invocation); !error.isEmpty())
        return usage_error(error);
    if (at == arguments.size())
        return usage_error(texts::NO_COMMAND);
    if (is_help(arguments.at(at)))
        return {std::nullopt, texts::HELP, {}};
    const CommandInfo *info = command_named(arguments.at(at));
    if (!info)
        return usage_error(texts::UNKNOWN_COMMAND.arg(arguments.at(at)));
    const QStringList rest = arguments.mid(at + 1);
    if (std::any_of(rest.cbegin(), rest.cend(), is_help))
        return {std::nullopt, info->help, {}};
    invocation.command = info->command;
    const CommandArguments split = split_arguments(*info, rest);
    if (!split.error.isEmpty())
        return usage_error(split.error);
    if (const QString error = CommandReader(invocation, split).read(); !error.isEmpty())
        return usage_error(error);
    const bool needs_port =
        info->command != Command::Ports && !(info->command == Command::Probe && invocation.all);
    if (needs_port && invocation.port.isEmpty())
        return usage_error(texts::NO_PORT.arg(info->name));
    return {std::move(invocation), {}, {}};
}

std::optional<int> duration_ms(const QString &text)
{
    // Anchored exactly: "$" alone would also match before a final line feed ("8s\n").
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+(?:\\.[0-9]+)?)(ms|s)?")));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double number = match.captured(1).toDouble();
    const bool seconds = match.captured(2) == u"s";
    // A fraction of a millisecond cannot be waited for; an hour is far beyond any reply.
    const double ms = seconds ? number * 1000 : number;
    if (ms < 1 || ms > 3600 * 1000 || (!seconds && match.captured(1).contains(u'.')))
        return std::nullopt;
    return int(std::lround(ms));
}

} // namespace lc::cli
