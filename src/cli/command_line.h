#pragma once

#include "cli/cli_parameter.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lc::cli {

enum class Command { Ports, Get, Set, Send, Dump, Apply, Monitor, Probe };

// What one run of the program is asked to do, checked and ready to run.
struct Invocation
{
    // Global options, before the command.
    QString port;
    int baud = 115200;
    int timeout_ms = 500;
    bool json = false;

    Command command = Command::Ports;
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

// Either an invocation, or a help text to print (status 0), or a usage error (status 2).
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
