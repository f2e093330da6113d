#pragma once

#include "link/function_table.h"
#include "link/protocol.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace lc::link {

class ControllerState;

// Per-channel function codes a parameter file carries, in the order of the file's members. The read-only
// values (J, N, Q, Z) are not settings and stay out.
inline const QString PARAMETER_FUNCS =
    codes_where([](const FunctionRow &row) { return row.in_file && row.per_channel(); });
inline constexpr qint64 PARAMETER_FILE_MAX_BYTES = 1024 * 1024;

// Every function a file can hold: the per-channel ones in PARAMETER_FUNCS order, then the fan.
const std::vector<FunctionRow> &parameter_fields();

// The settings a commissioning engineer copies from one controller to another. Values are the
// controller's numbers as ControllerState keeps them (W: 0 on, 1 off), so they compare with the state
// and go into frames without translation; only the file spells them as names.
struct ParameterSet
{
    std::optional<bool> fan;
    // Per channel, the value of every function the set holds, keyed by function code.
    std::array<QMap<QChar, qint64>, CHANNEL_COUNT> channels;

    friend bool operator==(const ParameterSet &, const ParameterSet &) = default;
};

// A parameter file as read: the set and what the file says about itself.
struct ParameterFile
{
    ParameterSet set;
    qint64 channel_count = CHANNEL_COUNT;
    QString note;
    QString saved_at;
};

// One fault of a file: the member it concerns ("channels.B.debounce_ms", empty for the whole file) and
// why, in words for the engineer.
struct Problem
{
    QString field;
    QString reason;

    friend bool operator==(const Problem &, const Problem &) = default;
};

// A file with any problem is refused as a whole, so either `file` is set or `problems` is not empty.
struct ParseResult
{
    std::optional<ParameterFile> file;
    QList<Problem> problems;
};

// One parameter of a file beside what the controller last reported for it.
struct Difference
{
    std::optional<int> channel; // nothing for the fan
    QString field;              // the file's member name
    QString controller_value;   // as the file would write it, or texts::NOT_READ
    QString file_value;
    bool differs = false;

    friend bool operator==(const Difference &, const Difference &) = default;
};

// What the controller has reported, as far as a file can hold it: unknown values and numbers a field
// cannot name or carry (mode 7) are left out.
ParameterSet from_state(const ControllerState &state);

// The channel count a file saved from the state is for: what the controller reported, or four while it
// has not reported one.
qint64 file_channel_count(const ControllerState &state);

// Members in a fixed order, indented by two, non-ASCII written as itself, ending in a newline. The file
// says `channel_count` and holds the channels up to that count only, so the controller that reported
// the count accepts it.
QByteArray to_json(const ParameterSet &set, qint64 channel_count, const QString &note,
                   const QDateTime &saved_at);
// Written through QSaveFile, so an existing file stays whole when writing fails. Gives the reason of a
// failure, or nothing.
std::optional<QString> save_parameter_set(const QString &path, const ParameterSet &set, qint64 channel_count,
                                          const QString &note, const QDateTime &saved_at);

ParseResult parse_parameter_set(const QByteArray &bytes);
ParseResult load_parameter_set(const QString &path);

// A file made for another channel count does not fit this controller; an unknown count cannot be
// checked, so it is a problem too, and the caller reads the count before it applies a file.
QList<Problem> problems_against_controller(const ParameterSet &set, qint64 file_channel_count,
                                           std::optional<qint64> controller_count);

// One row per parameter the file holds: the fan first, then channel by channel in the file's order.
QList<Difference> compare(const ParameterSet &file, const ControllerState &state);

// The frames that make the controller hold the file's values, only for what differs (an unknown value
// differs). One frame per function carries every channel that needs it. Channels are switched off
// before and switched on after everything else, so no light runs with half-written settings.
QStringList write_frames(const ParameterSet &file, const ControllerState &state);

} // namespace lc::link
