#pragma once

#include "cli/cli_parameter.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace lc::cli {

class CommandRunner;
struct Verb;

// What one run of the program is asked to do, checked and ready to run.
struct Invocation
{
    // Global options, before the command.
    QString port;
    int baud = 115200;
    int timeout_ms = 500;
    bool json = false;

    const Verb *verb = nullptr;
    const CliParameter *parameter = nullptr; // get and set; null for "get all"
    QString channels;                        // letters A to D, in order
    qint64 value = 0;                        // set, in the controller state's terms
    QString frame;                           // send
    QString file;                            // dump (may be empty) and apply
    bool verify = false;
    bool save = false;
    bool all = false; // probe --all
    int interval_ms = 1000;
    std::optional<double> factor; // mA per mV for get current and monitor
};

// What follows a command: options (by name, with "--name value" and "--name=value" alike) and the
// positional arguments in order.
struct VerbArguments
{
    QMap<QString, QString> options;
    QStringList positionals;
};

// One command of the program, one row: its name, what it takes, its help and what runs it. Parsing,
// the program's help and the runner all read the rows.
struct Verb
{
    QString name;
    QString synopsis; // its line in the program's help, and what the line says it does
    QString summary;
    QString help;       // its own --help
    QStringList flags;  // options without a value
    QStringList valued; // options that take one
    qsizetype min_args = 0;
    qsizetype max_args = 0;
    // Fills in what the command's own arguments say; gives the usage error, or nothing. Null for a
    // command that takes none.
    QString (*read)(Invocation &, const VerbArguments &) = nullptr;
    // Whether the invocation needs --port; null for always.
    bool (*needs_port)(const Invocation &) = nullptr;
    void (CommandRunner::*run)() = nullptr;
    bool until_interrupted = false; // runs until Ctrl-C, which ends it with success
};

const QList<Verb> &verbs();

// Either an invocation, or a text to print (help or version, status 0), or a usage error (status 2).
struct CommandLine
{
    std::optional<Invocation> invocation;
    QString help;
    QString error;
};

// The arguments after the program's name.
CommandLine parse_command_line(const QStringList &arguments);

// "500" and "500ms" are milliseconds, "2s" and "1.5s" seconds; nothing for anything else or for a
// duration that is not positive.
std::optional<int> duration_ms(const QString &text);

} // namespace lc::cli
