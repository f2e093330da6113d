#pragma once

#include "link/function_table.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The controller's ASCII protocol: code tables and the frames the tool builds.
// A frame is "S", a function letter, a body and "#"; replies carry no markers at all.
namespace lc::link {

inline constexpr int CHANNEL_COUNT = 4;
inline constexpr char16_t FIRST_CHANNEL = u'A';
inline const QString ALL_CHANNELS = QStringLiteral("ABCD");

// Function letters whose replies the tool parses as they come; X, Z and U are read apart or not at all.
inline const QString BACKFILL_FUNCS =
    codes_where([](const FunctionRow &row) { return row.reply == ReplyUse::Kept; });
// Function letters whose value field takes 4 to 8 digits.
inline const QString WIDE_FUNCS = codes_where([](const FunctionRow &row) { return row.digits > 4; });

// Index = mode number; MODE_LIST is the entry order of every mode selector.
extern const QStringList MODE_LIST;
extern const QStringList MODE_NAMES;
extern const QStringList IO_SRC_NAMES;
extern const QStringList BURST_SRC_NAMES;
extern const QStringList BURST_EDGE_NAMES;

// The name a code table gives for a number, or nothing when the table has no such entry.
std::optional<QString> name_for(const QStringList &table, qint64 number);

QChar channel_letter(int index);
// -1 for a character that is not a channel letter A to D.
int channel_index(QChar letter);

// A number as a value field: decimal, zero-filled to at least four characters with the sign
// counted among them (5 -> "0005", -5 -> "-005", 500000 -> "500000").
QString value_field(qint64 number);
// O and P values are limited to TIMER_US_MAX before they are written.
QString timer_field(qint64 microseconds);

// Values the tool writes, by the choice shown in a control.
QString mode_value(const QString &mode_name);    // MODE_VALUES; unknown names give "0000"
QString io_source_value(const QString &name);    // "on" 0000, "in" 0001, "timer" 0002, "off" 0003
QString burst_source_value(const QString &name); // "software" 0000, anything else 0001
QString burst_edge_value(const QString &name);   // "上升沿" 0000, anything else 0001
QString switch_value(bool on);                   // W: 0000 is on, 0001 is off
QString fan_value(bool on);                      // F: 0001 on, 0000 off

// One value a reply reports: a function and channel, or the function alone (channel -1) for a
// whole-controller value.
struct ReportedValue
{
    QChar func;
    int channel = -1;
    friend bool operator==(const ReportedValue &, const ReportedValue &) = default;
};

// The values the answer to a frame "S" + function + body + "#" reports: a body of digits or none
// asks for a whole-controller value, otherwise each channel letter of the body names one. A bare
// read of a value kept per channel only ("SQ#") asks for every channel's. A function whose replies
// are not kept (a store, a software trigger), like text that is no such frame, asks for nothing.
QList<ReportedValue> values_asked_by(const QString &frame);

// Frame forms.
QString frame_channel_read(QChar func, const QString &letters);              // "SGA#", "SLABCD#"
QString frame_channel_write(QChar func, QChar letter, const QString &field); // "SLA0255#"
QString frame_all_write(QChar func, const QString &field);                   // "SLA0128B0128C0128D0128#"
QString frame_global_write(QChar func, const QString &field);                // "ST0001#"
QString frame_groups_write(QChar func, const QString &groups);               // "SGA0100C0200#"
QString frame_global_read(QChar func);                                       // "SZ#"

} // namespace lc::link
