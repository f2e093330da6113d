#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <span>

// Every function code of the controller, one row each. What the tool knows about a function lives
// here and nowhere else: the state's slots, the dispatcher, the reassembler's letters, the parameter
// file, the command line's names and the simulator all read this table.
namespace lc::link {

// Every function by name: the one place that spells a function letter. Code that treats a function
// apart names it here; code that treats functions alike iterates the table.
namespace funcs {
inline constexpr char16_t BRIGHTNESS = u'L';
inline constexpr char16_t SWITCH = u'W'; // 0000 is on; any other text is off
inline constexpr char16_t MODE = u'T';
inline constexpr char16_t DEBOUNCE = u'G';
inline constexpr char16_t TRIGGER_DELAY = u'H';
inline constexpr char16_t TRIGGER_INVERT = u'I';
inline constexpr char16_t LEVEL = u'J';
inline constexpr char16_t OUTPUT_INVERT = u'K';
inline constexpr char16_t IO_SOURCE = u'M';
inline constexpr char16_t OUTPUT = u'N';
inline constexpr char16_t ON_TIME = u'O';
inline constexpr char16_t OFF_TIME = u'P';
inline constexpr char16_t BURST_COUNT = u'R';
inline constexpr char16_t BURST_SOURCE = u'V';
inline constexpr char16_t TRIGGER = u'X'; // the software trigger
inline constexpr char16_t EDGE = u'Y';
inline constexpr char16_t FAN = u'F';
inline constexpr char16_t CURRENT = u'Q';
inline constexpr char16_t CHANNEL_COUNT = u'Z';
inline constexpr char16_t STORE = u'U'; // 0000 saves, 0001 restores factory values
} // namespace funcs

// The frame forms a function answers: "SLA#" reads a channel, "SLA0100#" writes one, "SZ#" reads
// the whole controller, "ST0001#" writes it.
enum FunctionAccess : unsigned { ChannelRead = 1, ChannelWrite = 2, GlobalRead = 4, GlobalWrite = 8 };

// Where the value lives: one per channel, one for the whole controller, or both (the mode: a
// whole-controller write sets every channel, and a reply naming all four alike sets the whole).
enum class Scope { Channel, Global, Both };

// What the tool does with the function's replies.
enum class ReplyUse {
    Kept,      // parsed into the controller state
    KeptAlone, // the same, but its reply carries no channels and leaves a cut reply open (Z)
    Skipped,   // channel groups that name no value; they end the reply before them (X)
    Ignored,   // nothing is read from it
};

enum class ValueKind {
    Number, // a number 0 to `max`
    Named,  // a name whose index is the value
    Flag,   // true (1) or false (0)
};

// The families of per-channel functions that the window gives a notebook tab each; the functions
// of a family are read together.
enum class Group { None, Trigger, Io, Timer, Burst };

// How a parameter file writes the function when it writes all channels: in table order, or
// switched off before all other values and on after them (so no light runs half-written).
enum class WriteOrder { InOrder, OffFirstOnLast };

inline constexpr int MAX_VALUE_NAMES = 4;
// The longest time the controller's timing takes, in microseconds; the wire carries more.
inline constexpr qint64 TIMER_US_MAX = 30000000;

struct FunctionRow
{
    char16_t code;
    Scope scope;
    unsigned access;
    ReplyUse reply;
    int digits;        // most digits of its value field on the wire (the fewest are four)
    qint64 max;        // the highest value the field may carry; the lowest is 0
    qint64 send_limit; // what the tool limits a value to before it sends it
    ValueKind kind;
    const char *key; // the parameter's name in files and on the command line; null for none
    std::array<const char *, MAX_VALUE_NAMES> names; // value names by number, for ValueKind::Named
    bool in_file;                                    // parameter files carry it
    WriteOrder write;
    const QString *operator_name; // what the window calls the parameter; null for none
    Group group;
    // What the window's selectors call the values, by number; null where they show the value names.
    const QStringList *shown_names;

    QChar func() const { return QChar(code); }
    bool per_channel() const { return scope != Scope::Global; }
    bool global() const { return scope != Scope::Channel; }
    bool kept() const { return reply == ReplyUse::Kept || reply == ReplyUse::KeptAlone; }
    bool writable() const { return (access & (ChannelWrite | GlobalWrite)) != 0; }
    QString name() const { return key ? QString::fromLatin1(key) : QString(); }
    QStringList value_names() const;
    QStringList shown_value_names() const { return shown_names ? *shown_names : value_names(); }
};

std::span<const FunctionRow> function_table();
// Nothing for a code the controller does not have.
const FunctionRow *function_row(QChar code);
// The row of a code the caller knows to be in the table.
const FunctionRow &function_of(QChar code);

// What a function code or a channel letter can be on the wire: an upper-case ASCII letter.
bool is_code_letter(QChar c);

// Codes of the rows that pass `keep`, in table order.
template <typename Keep> QString codes_where(Keep keep)
{
    QString codes;
    for (const FunctionRow &row : function_table()) {
        if (keep(row))
            codes += row.func();
    }
    return codes;
}

// One spelling of values for the parameter file and the command line: a number, a value name, or
// true/false, and what is wrong with a value that is none of the function's.
enum class ValueFault { None, NotNumber, OutOfRange, UnknownName, NotFlag };

struct SpelledValue
{
    std::optional<qint64> value;
    ValueFault fault = ValueFault::None;
};

// A value the function can spell and the wire can carry.
bool fits(const FunctionRow &row, qint64 value);
// A number for a Number function, checked against its range.
SpelledValue value_of_number(const FunctionRow &row, qint64 number);
// A name for a Named function.
SpelledValue value_of_name(const FunctionRow &row, const QString &name);
// Text as typed: digits only for a number ("+5", " 5" and "0x10" are refused), a value name, or
// true/false.
SpelledValue value_of_text(const FunctionRow &row, const QString &text);
// As files and the command line write a value ("strobe", "true", "128"); a value the function
// cannot name stays a number.
QString value_text(const FunctionRow &row, qint64 value);
// The value field a write frame carries, limited as the tool limits it.
QString wire_field(const FunctionRow &row, qint64 value);

} // namespace lc::link
