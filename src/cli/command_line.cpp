/*
 * Turns the program's arguments into a CommandLine that holds an invocation to run, a text to
 * print or a usage error. parse_command_line reads the global options, looks up the command's row
 * in verbs(), lets split_arguments sort the rest by what that row accepts, and hands the result to
 * the row's read function, which checks it and fills in the Invocation. Errors travel as strings,
 * and an empty string means success. The help texts are put together from the same rows and from
 * cli_parameters(), so parsing and help share one source.
 */
#include "cli/command_line.h"

#include "cli/cli_texts.h"
#include "cli/command_runner.h"
#include "common/version.h"
#include "link/protocol.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lc::cli {

namespace {

bool is_help(const QString &argument)
{
    return argument == u"--help" || argument == u"-h";
}

bool is_version(const QString &argument)
{
    return argument == u"--version";
}

// "A" to "D", or "all" for every channel.
std::optional<QString> channel_letters(const QString &text)
{
    if (text == u"all")
        return link::ALL_CHANNELS;
    // One character at most, so a list such as "AB" is refused; a negative index from
    // channel_index marks a letter that is no channel.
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

// What each command's own arguments say, read into the invocation; each gives the usage error, or
// nothing.

QString read_factor(Invocation &invocation, const VerbArguments &arguments)
{
    // Without the option the factor stays empty, which later means that no mA value is shown; this
    // is no error.
    const auto found = arguments.options.constFind(QStringLiteral("--factor"));
    if (found == arguments.options.cend())
        return {};
    invocation.factor = factor_of(*found);
    return invocation.factor ? QString() : texts::BAD_FACTOR.arg(*found);
}

// The parameter and, where it has channels, the channel at `channel_at` (all four when the arguments
// end before `end`).
QString read_parameter(Invocation &invocation, const QStringList &args, qsizetype channel_at, qsizetype end)
{
    // Indexing argument 0 relies on split_arguments having enforced the row's min_args of at least
    // 1.
    invocation.parameter = cli_parameter_named(args.at(0));
    if (!invocation.parameter)
        return texts::UNKNOWN_PARAMETER.arg(args.at(0));
    if (!invocation.parameter->per_channel) {
        if (channel_at < end)
            return texts::NO_CHANNELS.arg(invocation.parameter->name);
        return {};
    }
    // For "get brightness" read_get passes end 1, so channel_at 1 is past the arguments and all
    // channels are taken; "get brightness B" has end 2 and takes "B". read_set passes one less
    // than the count, so in "set brightness A 128" the end is 2 and the value is never taken for a
    // channel.
    const std::optional<QString> letters =
        channel_at < end ? channel_letters(args.at(channel_at)) : link::ALL_CHANNELS;
    if (!letters)
        return texts::BAD_CHANNEL.arg(args.at(channel_at));
    invocation.channels = *letters;
    return {};
}

QString read_get(Invocation &invocation, const VerbArguments &arguments)
{
    const QStringList &args = arguments.positionals;
    if (const QString error = read_factor(invocation, arguments); !error.isEmpty())
        return error;
    // The parameter stays null here, which CommandRunner::get() takes as the request for
    // everything. A second argument, as in "get all B", is refused.
    if (args.at(0) == u"all")
        return args.size() == 1 ? QString() : texts::WRONG_ARGUMENTS.arg(QStringLiteral("get all"));
    if (const QString error = read_parameter(invocation, args, 1, args.size()); !error.isEmpty())
        return error;
    // "get all" has already returned, so the parameter is set by now.
    if (invocation.factor && invocation.parameter->func != link::funcs::CURRENT)
        return texts::FACTOR_FOR_CURRENT;
    return {};
}

QString read_set(Invocation &invocation, const VerbArguments &arguments)
{
    const QStringList &args = arguments.positionals;
    // Looked up ahead of read_parameter so that a read-only parameter or a wrong count gets its
    // own message. An unknown name gives null, skips both checks and is reported by read_parameter
    // below.
    const CliParameter *parameter = cli_parameter_named(args.at(0));
    if (parameter && !parameter->writable())
        return texts::READ_ONLY.arg(parameter->name);
    // A channel parameter takes its channel, so "set brightness 128" names no channel.
    const qsizetype expected = parameter && !parameter->per_channel ? 2 : 3;
    if (parameter && args.size() != expected)
        return parameter->per_channel ? texts::SET_NEEDS_CHANNEL.arg(parameter->name)
                                      : texts::NO_CHANNELS.arg(parameter->name);
    if (const QString error = read_parameter(invocation, args, 1, args.size() - 1); !error.isEmpty())
        return error;
    // The parameter cannot be null any more, since read_parameter has returned an error for an
    // unknown name. The value is the last argument, with or without a channel before it.
    const TypedValue typed = typed_value(*parameter->row, args.constLast());
    if (!typed.value)
        return typed.problem;
    invocation.value = *typed.value;
    return {};
}

QString read_send(Invocation &invocation, const VerbArguments &arguments)
{
    // An empty argument counts as a positional, so it gets past the argument count and has to be
    // refused here.
    invocation.frame = arguments.positionals.at(0);
    return is_ascii(invocation.frame) && !invocation.frame.isEmpty() ? QString() : texts::FRAME_NOT_ASCII;
}

QString read_dump(Invocation &invocation, const VerbArguments &arguments)
{
    // value(0) gives an empty string when no file was named, and CommandRunner::dump() then prints
    // the parameters instead of saving them.
    invocation.file = arguments.positionals.value(0);
    return {};
}

QString read_apply(Invocation &invocation, const VerbArguments &arguments)
{
    invocation.file = arguments.positionals.at(0);
    invocation.verify = arguments.options.contains(QStringLiteral("--verify"));
    invocation.save = arguments.options.contains(QStringLiteral("--save"));
    return {};
}

QString read_monitor(Invocation &invocation, const VerbArguments &arguments)
{
    const QString &what = arguments.positionals.at(0);
    if (what != u"current")
        return texts::MONITOR_WHAT.arg(what);
    invocation.channels = link::ALL_CHANNELS;
    if (const auto interval = arguments.options.constFind(QStringLiteral("--interval"));
        interval != arguments.options.cend()) {
        // Without the option the invocation keeps its default interval.
        const std::optional<int> ms = duration_ms(*interval);
        if (!ms)
            return texts::BAD_DURATION.arg(QStringLiteral("--interval"), *interval);
        invocation.interval_ms = *ms;
    }
    return read_factor(invocation, arguments);
}

QString read_probe(Invocation &invocation, const VerbArguments &arguments)
{
    invocation.all = arguments.options.contains(QStringLiteral("--all"));
    return {};
}

bool never(const Invocation &)
{
    return false;
}

// Reads a field that read_probe fills in, so it gives the right answer only after the row's read
// function has run.
bool unless_all(const Invocation &invocation)
{
    return !invocation.all;
}

// Help texts are laid out for a terminal, where a CJK character takes two columns.
qsizetype columns(const QString &text)
{
    // The initial value is a qsizetype because std::accumulate sums in the type of that argument.
    // Each UTF-16 unit from U+2E80 up counts as two columns, so "参数：" measures 6.
    return std::accumulate(text.cbegin(), text.cend(), qsizetype(0),
                           [](qsizetype sum, QChar c) { return sum + (c.unicode() >= 0x2E80 ? 2 : 1); });
}

// A command's line in the program's help: its synopsis, then what it does from this column on (or
// two spaces further, after a longer synopsis).
constexpr qsizetype SUMMARY_COLUMN = 42;
// No list of names in a help runs past this column.
constexpr qsizetype HELP_COLUMNS = 95;

// "参数：a b c", with as many names on a line as fit; the following lines start under the first name.
QString name_lines(const QString &label, const QStringList &names)
{
    // The first line starts with the label itself, and on_line counts the names already on the
    // current line, to decide on the space and the wrap.
    QStringList lines{label};
    qsizetype on_line = 0;
    for (const QString &name : names) {
        // The 1 is the space before the name: on a line of 90 columns a name of 4 still fits (95),
        // one of 5 wraps (96). A name that is first on its line is placed whatever its length;
        // without that test an overlong one would leave a line with no name on it.
        if (on_line > 0 && columns(lines.back()) + 1 + name.size() > HELP_COLUMNS) {
            lines.append(QString(columns(label), u' '));
            on_line = 0;
        }
        lines.back() += (on_line++ > 0 ? QStringLiteral(" ") : QString()) + name;
    }
    return lines.join(u'\n');
}

QStringList parameter_names(bool (*keep)(const CliParameter &))
{
    QStringList names;
    for (const CliParameter &parameter : cli_parameters()) {
        if (keep(parameter))
            names.append(parameter.name);
    }
    return names;
}

// Called while verbs() is building its static table, so it must not call verbs() itself: entering
// that initialisation again is undefined behaviour.
QString get_help()
{
    return texts::HELP_GET +
           name_lines(texts::HELP_PARAMETERS, parameter_names([](const CliParameter &) { return true; })) +
           u'\n';
}

QString program_help()
{
    QString help = texts::HELP_USAGE;
    for (const Verb &verb : verbs()) {
        const QString synopsis = QStringLiteral("  ") + verb.synopsis;
        // A synopsis of 30 columns, indent included, gets 12 spaces and its summary starts after
        // column 42; one of 41 columns would get 1, so the minimum of 2 applies.
        help += synopsis + QString(qMax<qsizetype>(2, SUMMARY_COLUMN - columns(synopsis)), u' ') +
                verb.summary + u'\n';
    }
    help += texts::HELP_OPTIONS;
    help += name_lines(texts::HELP_PARAMETERS,
                       parameter_names([](const CliParameter &parameter) { return parameter.writable(); }));
    help += texts::HELP_SETTINGS_END + u'\n';
    // The parameters that cannot be set, without the current; they go on a line of their own,
    // indented to stand under the names above.
    const QStringList readings = parameter_names([](const CliParameter &parameter) {
        return !parameter.writable() && parameter.func != link::funcs::CURRENT;
    });
    help += QString(columns(texts::HELP_PARAMETERS), u' ') + texts::HELP_READINGS.arg(readings.join(u' ')) +
            u'\n';
    return help + texts::HELP_CHANNELS_AND_STATUS;
}

// The pointer leads into the static table of verbs(), which does not change once built, so the
// Invocation can keep it.
const Verb *verb_named(const QString &name)
{
    for (const Verb &verb : verbs()) {
        if (verb.name == name)
            return &verb;
    }
    return nullptr;
}

// Splits what follows a command into its options and positional arguments; gives the usage error,
// or nothing.
QString split_arguments(const Verb &verb, const QStringList &arguments, VerbArguments &split)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A lone "-" is a positional argument; anything longer with a leading dash has to be an
        // option that the row lists.
        if (!argument.startsWith(u'-') || argument.size() == 1) {
            split.positionals.append(argument);
            continue;
        }
        // The first "=" divides name from value, so a value may contain further ones: "--name=a=b"
        // gives "a=b".
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        // A flag written with a value, such as "--save=1", matches no branch and is reported as
        // unknown. Inserting replaces an earlier entry, so when an option is repeated the last one
        // counts.
        if (verb.flags.contains(name) && equals < 0) {
            split.options.insert(name, {});
        } else if (verb.valued.contains(name) && equals >= 0) {
            split.options.insert(name, argument.mid(equals + 1));
        } else if (verb.valued.contains(name) && i + 1 < arguments.size()) {
            // The next argument is taken as the value even if it starts with a dash, so "--factor
            // -0.5" works; the increment keeps the loop from reading it again.
            split.options.insert(name, arguments.at(++i));
        } else {
            return verb.valued.contains(name) ? texts::MISSING_VALUE.arg(name)
                                              : texts::UNKNOWN_OPTION.arg(argument, verb.name);
        }
    }
    // The read functions index the positionals without checking, and this test is what makes that
    // valid.
    if (split.positionals.size() < verb.min_args || split.positionals.size() > verb.max_args)
        return texts::WRONG_ARGUMENTS.arg(verb.name);
    return {};
}

CommandLine usage_error(const QString &error)
{
    return {std::nullopt, {}, error};
}

// A help or version request ends the global options, as the command does.
bool is_global_option(const QString &argument)
{
    return argument.startsWith(u'-') && !is_help(argument) && !is_version(argument);
}

// The global options before the command; gives the usage error, or nothing, and leaves `at` on the
// command (or on a help or version request).
QString read_global_options(const QStringList &arguments, qsizetype &at, Invocation &invocation)
{
    for (; at < arguments.size() && is_global_option(arguments.at(at)); ++at) {
        const QString &argument = arguments.at(at);
        if (argument == u"--json") {
            invocation.json = true;
            continue;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        if (name != u"--port" && name != u"--baud" && name != u"--timeout")
            return texts::UNKNOWN_GLOBAL_OPTION.arg(argument);
        // "--baud=9600" carries its value, while "--baud 9600" takes the next argument, which
        // therefore has to exist before ++at steps onto it.
        if (equals < 0 && at + 1 == arguments.size())
            return texts::MISSING_VALUE.arg(name);
        const QString value = equals < 0 ? arguments.at(++at) : argument.mid(equals + 1);
        if (name == u"--port") {
            // An empty value is accepted here; a command that needs a port then fails on the empty
            // name in parse_command_line.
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

// Built on the first call and constant afterwards. A field that a row leaves out keeps its
// default: no positional arguments, no read function, and a null needs_port, which means the port
// is required. The initialisers have to follow the order in which Verb declares its members.
const QList<Verb> &verbs()
{
    static const QList<Verb> table = {
        {.name = QStringLiteral("ports"),
         .synopsis = texts::PORTS_SYNOPSIS,
         .summary = texts::PORTS_SUMMARY,
         .help = texts::HELP_PORTS,
         .needs_port = never,
         .run = &CommandRunner::list_ports},
        {.name = QStringLiteral("get"),
         .synopsis = texts::GET_SYNOPSIS,
         .summary = texts::GET_SUMMARY,
         .help = get_help(),
         .valued = {QStringLiteral("--factor")},
         .min_args = 1,
         .max_args = 2,
         .read = read_get,
         .run = &CommandRunner::get},
        {.name = QStringLiteral("set"),
         .synopsis = texts::SET_SYNOPSIS,
         .summary = texts::SET_SUMMARY,
         .help = texts::HELP_SET,
         .min_args = 2,
         .max_args = 3,
         .read = read_set,
         .run = &CommandRunner::set},
        {.name = QStringLiteral("send"),
         .synopsis = texts::SEND_SYNOPSIS,
         .summary = texts::SEND_SUMMARY,
         .help = texts::HELP_SEND,
         .min_args = 1,
         .max_args = 1,
         .read = read_send,
         .run = &CommandRunner::send_raw},
        {.name = QStringLiteral("dump"),
         .synopsis = texts::DUMP_SYNOPSIS,
         .summary = texts::DUMP_SUMMARY,
         .help = texts::HELP_DUMP,
         .max_args = 1,
         .read = read_dump,
         .run = &CommandRunner::dump},
        {.name = QStringLiteral("apply"),
         .synopsis = texts::APPLY_SYNOPSIS,
         .summary = texts::APPLY_SUMMARY,
         .help = texts::HELP_APPLY,
         .flags = {QStringLiteral("--verify"), QStringLiteral("--save")},
         .min_args = 1,
         .max_args = 1,
         .read = read_apply,
         .run = &CommandRunner::apply},
        {.name = QStringLiteral("monitor"),
         .synopsis = texts::MONITOR_SYNOPSIS,
         .summary = texts::MONITOR_SUMMARY,
         .help = texts::HELP_MONITOR,
         .valued = {QStringLiteral("--interval"), QStringLiteral("--factor")},
         .min_args = 1,
         .max_args = 1,
         .read = read_monitor,
         .run = &CommandRunner::monitor,
         .until_interrupted = true},
        {.name = QStringLiteral("probe"),
         .synopsis = texts::PROBE_SYNOPSIS,
         .summary = texts::PROBE_SUMMARY,
         .help = texts::HELP_PROBE,
         .flags = {QStringLiteral("--all")},
         .read = read_probe,
         .needs_port = unless_all,
         .run = &CommandRunner::probe},
    };
    return table;
}

// The order of the steps decides which message wins: errors in the global options come first, then
// help and version, the command's name, its options and argument count, what its arguments say,
// and last the missing port.
CommandLine parse_command_line(const QStringList &arguments)
{
    Invocation invocation;
    qsizetype at = 0;
    if (const QString error = read_global_options(arguments, at, invocation); !error.isEmpty())
        return usage_error(error);
    if (at == arguments.size())
        return usage_error(texts::NO_COMMAND);
    if (is_help(arguments.at(at)))
        return {std::nullopt, program_help(), {}};
    if (is_version(arguments.at(at)))
        return {std::nullopt, texts::VERSION.arg(QLatin1StringView(common::VERSION)), {}};
    const Verb *verb = verb_named(arguments.at(at));
    if (!verb)
        return usage_error(texts::UNKNOWN_COMMAND.arg(arguments.at(at)));
    const QStringList rest = arguments.mid(at + 1);
    // Looked for before the arguments are split, so a command's help is printed even when its
    // other arguments are wrong or incomplete. It also means that "-h" cannot be the value of an
    // option.
    if (std::any_of(rest.cbegin(), rest.cend(), is_help))
        return {std::nullopt, verb->help, {}};
    invocation.verb = verb;
    VerbArguments split;
    if (const QString error = split_arguments(*verb, rest, split); !error.isEmpty())
        return usage_error(error);
    if (verb->read) {
        if (const QString error = verb->read(invocation, split); !error.isEmpty())
            return usage_error(error);
    }
    // Has to come after the read function, because for "probe" the answer depends on whether --all
    // was given.
    const bool needs_port = !verb->needs_port || verb->needs_port(invocation);
    if (needs_port && invocation.port.isEmpty())
        return usage_error(texts::NO_PORT.arg(verb->name));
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
    // "1.5s" captures 1.5 and "s" and gives 1500; "500" has no unit and stays 500. "1.5ms" is
    // refused for its point, "0.0004s" because 0.4 is below 1, and "3601s" for being over the
    // hour, while "3600s" still passes.
    const double number = match.captured(1).toDouble();
    const bool seconds = match.captured(2) == u"s";
    // A fraction of a millisecond cannot be waited for; an hour is far beyond any reply.
    const double ms = seconds ? number * 1000 : number;
    if (ms < 1 || ms > 3600 * 1000 || (!seconds && match.captured(1).contains(u'.')))
        return std::nullopt;
    // Seconds may still leave a fraction, which is rounded: "1.2346s" is 1234.6 and gives 1235.
    // The upper bound above makes sure the result fits an int.
    return int(std::lround(ms));
}

} // namespace lc::cli
