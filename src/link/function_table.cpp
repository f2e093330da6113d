/*
 * Describes the controller's functions in one constant table and converts values between number,
 * text and wire field according to a function's row. A code letter is looked up with function_row
 * or function_of; the row's kind then decides which spellings value_of_text takes and which
 * numbers fits lets pass. A refused spelling comes back as a ValueFault naming the reason instead
 * of a number. value_text goes the other way, and wire_field limits a value before it is encoded.
 * There is no changing state, so the calls need no order.
 */
#include "link/function_table.h"

#include "link/link_texts.h"
#include "link/protocol.h"

#include <QRegularExpression>

namespace lc::link {

namespace {

// The largest numbers that four and eight decimal digits can spell; rows such as debounce_ms and
// on_time_us use them as max.
constexpr qint64 FIELD4_MAX = 9999;
constexpr qint64 FIELD8_MAX = 99999999;

using enum Scope;
using enum ReplyUse;
using enum ValueKind;
using enum WriteOrder;

// The order of the rows is the order of a parameter file's members, of its writes and of a full
// read. X and Z have no per-channel value to keep; U only acts.
constexpr FunctionRow FUNCTIONS[] = {
    // code scope access reply digits max send_limit kind key names in_file write operator_name group
    // shown_names
    {funcs::BRIGHTNESS,
     Channel,
     ChannelRead | ChannelWrite,
     Kept,
     4,
     255,
     255,
     Number,
     "brightness",
     {},
     true,
     InOrder,
     &texts::BRIGHTNESS_NAME,
     Group::None,
     nullptr},
    {funcs::SWITCH,
     Channel,
     ChannelRead | ChannelWrite,
     Kept,
     4,
     1,
     1,
     Named,
     "switch",
     {"on", "off"},
     true,
     OffFirstOnLast,
     &texts::SWITCH_NAME,
     Group::None,
     nullptr},
    {funcs::MODE,
     Both,
     ChannelRead | ChannelWrite | GlobalWrite,
     Kept,
     4,
     2,
     2,
     Named,
     "mode",
     {"steady", "trigger", "strobe"},
     true,
     InOrder,
     &texts::MODE_NAME,
     Group::None,
     &texts::MODE_CHOICES},
    {funcs::DEBOUNCE,
     Channel,
     ChannelRead | ChannelWrite,
     Kept,
     4,
     FIELD4_MAX,
     FIELD4_MAX,
     Number,
     "debounce_ms",
     {},
     true,
     InOrder,
     &texts::DEBOUNCE_NAME,
     Group::Trigger,
     nullptr},
    {funcs::TRIGGER_DELAY,
     Channel,
     ChannelRead | ChannelWrite,
     Kept,
     4,
     FIELD4_MAX,
     FIELD4_MAX,
     Number,
     "delay_ms",
     {},
     true,
     InOrder,
     &texts::TRIGGER_DELAY_NAME,
     Group::Trigger,
     nullptr},
    {funcs::TRIGGER_INVERT,
     Channel,
     ChannelRead | ChannelWrite,
     Kept,
     4,
     1,
     1,
     Flag,
     "trigger_invert",
     {},
     true,
     InOrder,
     &texts::LEVEL_INVERT_NAME,
     Group::Trigger,
     nullptr},
    {funcs::LEVEL,
     Channel,
     ChannelRead,
     Kept,
     4,
     FIELD4_MAX,
     FIELD4_MAX,
     Number,
     "level",
     {},
     false,
     InOrder,
     &texts::LEVEL_NAME,
     Group::Trigger,
     nullptr},
    {funcs::OUTPUT_INVERT,
     Channel,
     ChannelRead | ChannelWrite,
     Kept,
     4,
     1,
     1,
     Flag,
     "output_invert",
     {},
     true,
     InOrder,
     &texts::OUTPUT_INVERT_NAME,
     Group::Io,
     nullptr},
    {funcs::IO_SOURCE,
     Channel,
     ChannelRead | ChannelWrite,
     Kept,
     4,
     3,
     3,
     Named,
     "source",
     {"on", "in", "timer", "off"},
     true,
     InOrder,
     &texts::IO_SOURCE_NAME,
     Group::Io,
     nullptr},
    {funcs::OUTPUT,
     Channel,
     ChannelRead,
     Kept,
     4,
     FIELD4_MAX,
     FIELD4_MAX,
     Number,
     "output",
     {},
     false,
     InOrder,
     &texts::OUTPUT_NAME,
     Group::Io,
     nullptr},
    {funcs::ON_TIME,
     Channel,
     ChannelRead | ChannelWrite,
     Kept,
     8,
     FIELD8_MAX,
     TIMER_US_MAX,
     Number,
     "on_time_us",
     {},
     true,
     InOrder,
     &texts::DURATION_NAME,
     Group::Timer,
     nullptr},
    {funcs::OFF_TIME,
     Channel,
     ChannelRead | ChannelWrite,
     Kept,
     8,
     FIELD8_MAX,
     TIMER_US_MAX,
     Number,
     "off_time_us",
     {},
     true,
     InOrder,
     &texts::TIMER_DELAY_NAME,
     Group::Timer,
     nullptr},
    {funcs::BURST_COUNT,
     Channel,
     ChannelRead | ChannelWrite,
     Kept,
     4,
     FIELD4_MAX,
     FIELD4_MAX,
     Number,
     "burst_count",
     {},
     true,
     InOrder,
     &texts::BURST_COUNT_NAME,
     Group::Burst,
     nullptr},
    {funcs::BURST_SOURCE,
     Channel,
     ChannelRead | ChannelWrite,
     Kept,
     4,
     1,
     1,
     Named,
     "burst_source",
     {"software", "in"},
     true,
     InOrder,
     &texts::BURST_SOURCE_NAME,
     Group::Burst,
     nullptr},
    {funcs::TRIGGER,
     Channel,
     ChannelWrite,
     Skipped,
     4,
     1,
     1,
     Number,
     nullptr,
     {},
     false,
     InOrder,
     nullptr,
     Group::Burst,
     nullptr},
    {funcs::EDGE,
     Channel,
     ChannelRead | ChannelWrite,
     Kept,
     4,
     1,
     1,
     Named,
     "edge",
     {"rising", "falling"},
     true,
     InOrder,
     &texts::EDGE_NAME,
     Group::Burst,
     &texts::EDGE_CHOICES},
    {funcs::FAN,
     Global,
     GlobalRead | GlobalWrite,
     Kept,
     4,
     1,
     1,
     Named,
     "fan",
     {"off", "on"},
     true,
     InOrder,
     &texts::FAN_NAME,
     Group::None,
     nullptr},
    // A bare "SQ#" reads every channel; the reply names them, so the value is per channel only.
    {funcs::CURRENT,
     Channel,
     ChannelRead | GlobalRead,
     Kept,
     4,
     FIELD4_MAX,
     FIELD4_MAX,
     Number,
     "current",
     {},
     false,
     InOrder,
     nullptr,
     Group::None,
     nullptr},
    {funcs::CHANNEL_COUNT,
     Global,
     GlobalRead,
     KeptAlone,
     4,
     FIELD4_MAX,
     FIELD4_MAX,
     Number,
     "channels",
     {},
     false,
     InOrder,
     &texts::CHANNEL_COUNT_NAME,
     Group::None,
     nullptr},
    {funcs::STORE,
     Global,
     GlobalWrite,
     Ignored,
     4,
     1,
     1,
     Number,
     nullptr,
     {},
     false,
     InOrder,
     nullptr,
     Group::None,
     nullptr},
};

} // namespace

// Leaves out the null slots of a row with fewer names than the array holds. The list index is the
// value itself, so names must fill the array from the front without gaps: "strobe" is third in the
// mode row and means 2.
QStringList FunctionRow::value_names() const
{
    QStringList list;
    for (const char *value_name : names) {
        if (value_name)
            list.append(QString::fromLatin1(value_name));
    }
    return list;
}

bool is_code_letter(QChar c)
{
    // Tests plain A to Z only; QChar::isUpper would also let capitals of other alphabets through.
    return c >= u'A' && c <= u'Z';
}

std::span<const FunctionRow> function_table()
{
    // The span refers to a constant array, so it and pointers to its rows stay valid for the whole
    // run.
    return FUNCTIONS;
}

const FunctionRow *function_row(QChar code)
{
    // A linear search; a code without a row ends as nullptr, which the caller must test for.
    for (const FunctionRow &row : FUNCTIONS) {
        if (row.code == code.unicode())
            return &row;
    }
    return nullptr;
}

// For codes known to be in the table. Without a row, a debug build stops at the assertion, and a
// build without assertions goes on with the first row, brightness.
const FunctionRow &function_of(QChar code)
{
    const FunctionRow *row = function_row(code);
    Q_ASSERT(row);
    return row ? *row : FUNCTIONS[0];
}

bool fits(const FunctionRow &row, qint64 value)
{
    switch (row.kind) {
    case Number:
        // Tested against max, not send_limit, so on_time_us accepts 99999999 whatever limit
        // wire_field applies to it later.
        return value >= 0 && value <= row.max;
    case Named:
        // The bounds must come before the index, and an unused slot is null, so 3 does not fit the
        // mode row with its three names.
        return value >= 0 && value < MAX_VALUE_NAMES && row.names[size_t(value)] != nullptr;
    case Flag:
        return value == 0 || value == 1;
    }
    return false;
}

SpelledValue value_of_number(const FunctionRow &row, qint64 number)
{
    if (!fits(row, number))
        return {std::nullopt, ValueFault::OutOfRange};
    return {number};
}

SpelledValue value_of_name(const FunctionRow &row, const QString &name)
{
    // An exact, case-sensitive match: "trigger" gives 1 for the mode row, "Trigger" is unknown. A
    // row without names refuses every text.
    const qsizetype index = row.value_names().indexOf(name);
    if (index < 0)
        return {std::nullopt, ValueFault::UnknownName};
    return {index};
}

SpelledValue value_of_text(const FunctionRow &row, const QString &text)
{
    switch (row.kind) {
    case Number: {
        // toLongLong alone would accept a sign or surrounding blanks, so only plain digits are let
        // through to it; empty text ends as NotNumber. Being static, the pattern is built once.
        static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
        if (!digits.match(text).hasMatch())
            return {std::nullopt, ValueFault::NotNumber};
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        // All digits but too long for 64 bits, so the fault is the range and not the spelling. For
        // brightness, "300" does parse and is refused by value_of_number against the max of 255.
        if (!ok)
            return {std::nullopt, ValueFault::OutOfRange};
        return value_of_number(row, number);
    }
    case Named:
        // Numerals are not taken for a named value: "2" is an unknown name for the mode row, while
        // "strobe" gives 2.
        return value_of_name(row, text);
    case Flag:
        if (text == u"true" || text == u"false")
            return {text == u"true" ? 1 : 0};
        return {std::nullopt, ValueFault::NotFlag};
    }
    return {};
}

QString value_text(const FunctionRow &row, qint64 value)
{
    // Falls back to the digits where there is no name, so an unexpected number stays visible.
    if (row.kind == Named)
        return name_for(row.value_names(), value).value_or(QString::number(value));
    // A flag outside 0 and 1 skips this branch and prints as its number, 2 as "2".
    if (row.kind == Flag && fits(row, value))
        return value == 1 ? QStringLiteral("true") : QStringLiteral("false");
    return QString::number(value);
}

QString wire_field(const FunctionRow &row, qint64 value)
{
    // Only the top is capped here: a brightness of 300 reaches value_field as 255.
    return value_field(qMin(value, row.send_limit));
}

} // namespace lc::link
