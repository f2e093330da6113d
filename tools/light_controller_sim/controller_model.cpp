#include "light_controller_sim/controller_model.h"

#include "link/protocol.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace lc::sim {

// What this controller does with a function's values; which frame forms it answers and how many
// digits a value takes come from the tool's function table, since the two must agree.
struct FunctionRule
{
    char code;
    unsigned access;
    qint64 min = 0;
    qint64 max = 0;
    bool clamps = false; // out-of-range values are clamped, otherwise refused with the error reply
    int max_digits = 4;
    std::optional<qint64> factory = {}; // set only for the parameters the controller stores
};

namespace {

using link::TIMER_US_MAX;

constexpr unsigned Read = link::ChannelRead;
constexpr unsigned Write = link::ChannelWrite;
constexpr unsigned GlobalRead = link::GlobalRead;
constexpr unsigned GlobalWrite = link::GlobalWrite;

struct Behaviour
{
    char code;
    qint64 min = 0;
    qint64 max = 0;
    bool clamps = false;
    std::optional<qint64> factory = {};
};

// Enumerated values and the brightness are refused when out of range; the timing values are
// clamped. X has no stored value: it only acts. J, N and Q are measured, not stored. K has no
// documented factory value; not inverted is the safe one.
const Behaviour BEHAVIOURS[] = {
    {'L', 0, 255, false, 255},
    {'W', 0, 1, false, 0},
    {'T', 0, 2, false, 0},
    {'G', 0, 1000, true, 1},
    {'H', 0, 1000, true, 0},
    {'I', 0, 1, false, 0},
    {'K', 0, 1, false, 0},
    {'M', 0, 3, false, 1},
    {'O', 0, TIMER_US_MAX, true, 1000},
    {'P', 0, TIMER_US_MAX, true, 0},
    {'R', 1, 1023, true, 1},
    {'V', 0, 1, false, 1},
    {'X', 1, 1},
    {'Y', 0, 1, false, 0},
    {'U', 0, 1},
    {'F', 0, 1},
};

// One rule per function of the table, in its order.
const std::vector<FunctionRule> &rules()
{
    static const std::vector<FunctionRule> all = [] {
        std::vector<FunctionRule> built;
        for (const link::FunctionRow &row : link::function_table()) {
            const char code = char(row.code);
            FunctionRule rule{code, row.access};
            rule.max_digits = row.digits;
            for (const Behaviour &behaviour : BEHAVIOURS) {
                if (behaviour.code == code) {
                    rule.min = behaviour.min;
                    rule.max = behaviour.max;
                    rule.clamps = behaviour.clamps;
                    rule.factory = behaviour.factory;
                }
            }
            built.push_back(rule);
        }
        return built;
    }();
    return all;
}

enum Switch : qint64 { SwitchOn = 0, SwitchOff = 1 };
enum Source : qint64 { SourceOn = 0, SourceIn = 1, SourceTimer = 2, SourceOff = 3 };
enum Mode : qint64 { ModeSteady = 0, ModeTrigger = 1, ModeStrobe = 2 };
enum Store : qint64 { StoreSave = 0, StoreFactory = 1 };

constexpr qint64 FULL_SCALE_MV = 3300;

// The error form puts "XXXX" where the value would be.
QByteArray with_error(QByteArray reply)
{
    return reply + "XXXX";
}

const FunctionRule *rule_for(char code)
{
    for (const FunctionRule &rule : rules()) {
        if (rule.code == code)
            return &rule;
    }
    return nullptr;
}

QByteArray field(qint64 value)
{
    return link::value_field(value).toLatin1();
}

bool is_digit(char byte)
{
    return byte >= '0' && byte <= '9';
}

// A value field is at least four digits (leading zeros are never left out) and at most the
// function's width; the limits are applied after this.
std::optional<qint64> parse_field(const FunctionRule &rule, QByteArrayView digits)
{
    if (digits.size() < 4 || digits.size() > rule.max_digits ||
        !std::all_of(digits.begin(), digits.end(), is_digit))
        return std::nullopt;
    return QByteArray(digits.data(), digits.size()).toLongLong();
}

std::optional<qint64> limit(const FunctionRule &rule, qint64 value)
{
    if (rule.clamps)
        return qBound(rule.min, value, rule.max);
    if (value < rule.min || value > rule.max)
        return std::nullopt;
    return value;
}

struct Group
{
    char letter;
    QByteArrayView digits;
};

// Each group is one channel letter and the digits after it: none for a read, a value for a write.
QList<Group> split_groups(QByteArrayView body)
{
    QList<Group> groups;
    qsizetype i = 0;
    while (i < body.size()) {
        const qsizetype start = ++i;
        while (i < body.size() && is_digit(body[i]))
            ++i;
        groups.append({body[start - 1], body.sliced(start, i - start)});
    }
    return groups;
}

qint64 whole_ms(qint64 microseconds)
{
    return (microseconds + 999) / 1000;
}

} // namespace

ControllerModel::ControllerModel(quint32 seed, const QString &state_file)
    : _state_file(state_file), _random(seed)
{
    restore_factory();
    load();
    _unsaved = false;
}

QList<Exchange> ControllerModel::receive(QByteArrayView bytes)
{
    QList<Exchange> exchanges;
    for (ScannedPiece &piece : _scanner.scan(bytes)) {
        QByteArray reply = piece.kind == ScannedPiece::Kind::Frame ? reply_to(piece.bytes) : QByteArray();
        exchanges.append({std::move(piece), std::move(reply)});
    }
    return exchanges;
}

QByteArray ControllerModel::reply_to(QByteArrayView frame)
{
    if (frame.size() < 3 || !frame.startsWith('S') || !frame.endsWith('#'))
        return {};
    const FunctionRule *rule = rule_for(frame[1]);
    if (!rule)
        return {}; // a function the controller does not have gets no reply at all
    const QByteArrayView body = frame.sliced(2, frame.size() - 3);
    if (body.isEmpty())
        return global_read(*rule);
    if (is_digit(body[0]))
        return global_write(*rule, body);
    return channel_reply(*rule, body);
}

QByteArray ControllerModel::channel_reply(const FunctionRule &rule, QByteArrayView body)
{
    const QList<Group> groups = split_groups(body);
    // A channel this controller does not have fails the frame before any of it is carried out.
    for (const Group &group : groups) {
        if (link::channel_index(QLatin1Char(group.letter)) < 0)
            return with_error(QByteArray(1, rule.code) + group.letter);
    }
    QByteArray reply(1, rule.code);
    for (const Group &group : groups) {
        reply += group.letter;
        const auto value = apply_group(rule, link::channel_index(QLatin1Char(group.letter)), group.digits);
        if (!value)
            return with_error(reply); // the groups before the faulty one stay carried out
        reply += field(*value);
    }
    return reply;
}

std::optional<qint64> ControllerModel::apply_group(const FunctionRule &rule, int channel,
                                                   QByteArrayView digits)
{
    if (digits.isEmpty()) {
        if (!(rule.access & Read))
            return std::nullopt;
        return read(rule.code, channel);
    }
    if (!(rule.access & Write))
        return std::nullopt;
    auto value = parse_field(rule, digits);
    if (value)
        value = limit(rule, *value);
    if (!value || !rule.factory)
        return value; // refused, or a trigger that only acts
    store(rule.code, channel, *value);
    return read(rule.code, channel);
}

QByteArray ControllerModel::global_read(const FunctionRule &rule)
{
    if (!(rule.access & GlobalRead))
        return with_error(QByteArray(1, rule.code));
    switch (rule.code) {
    case 'Z':
        return rule.code + field(link::CHANNEL_COUNT);
    case 'F':
        return rule.code + field(_fan_on ? 1 : 0);
    default: // Q without channel letters answers for all of them
        return channel_reply(rule, link::ALL_CHANNELS.toLatin1());
    }
}

QByteArray ControllerModel::global_write(const FunctionRule &rule, QByteArrayView digits)
{
    auto value = (rule.access & GlobalWrite) ? parse_field(rule, digits) : std::nullopt;
    if (value)
        value = limit(rule, *value);
    if (!value)
        return with_error(QByteArray(1, rule.code));
    switch (rule.code) {
    case 'T':
        for (int channel = 0; channel < link::CHANNEL_COUNT; ++channel)
            store('T', channel, *value);
        break;
    case 'U':
        if (*value == StoreFactory)
            restore_factory();
        save();
        break;
    default:
        _fan_on = *value != 0;
    }
    return rule.code + field(*value);
}

qint64 ControllerModel::read(char code, int channel)
{
    switch (code) {
    case 'J': // the idle input is not pulled low, so the logical level is just the inversion
        return _channels[channel].value('I');
    case 'N':
        return is_lit(channel) ? 1 : 0;
    case 'Q':
        return current_sample_mv(channel);
    default:
        return _channels[channel].value(code);
    }
}

void ControllerModel::store(char code, int channel, qint64 value)
{
    qint64 &stored = _channels[channel][code];
    if (stored == value)
        return;
    stored = value;
    _unsaved = true;
    ++_changes;
}

// Whether the channel is driving its light at the moment it is sampled: the master switch first,
// then the signal source, and the mode only while the source is the trigger input (which idles).
bool ControllerModel::is_lit(int channel)
{
    const Parameters &p = _channels[channel];
    if (p.value('W') == SwitchOff)
        return false;
    switch (p.value('M')) {
    case SourceOn:
        return true;
    case SourceTimer: {
        const qint64 on_ms = whole_ms(p.value('O'));
        const qint64 off_ms = whole_ms(p.value('P'));
        return on_ms > 0 && (off_ms == 0 || qint64(_random.bounded(on_ms + off_ms)) < on_ms);
    }
    case SourceIn:
        return p.value('T') == ModeSteady || (p.value('T') == ModeTrigger && read('J', channel) == 1);
    default:
        return false;
    }
}

// The sampling pin follows the brightness while the channel is lit and reads a few millivolts of
// offset while it is dark.
qint64 ControllerModel::current_sample_mv(int channel)
{
    if (!is_lit(channel))
        return _random.bounded(6);
    const qint64 nominal = _channels[channel].value('L') * FULL_SCALE_MV / 255;
    return qBound<qint64>(0, nominal + _random.bounded(-3, 4), FULL_SCALE_MV);
}

void ControllerModel::restore_factory()
{
    for (int channel = 0; channel < link::CHANNEL_COUNT; ++channel) {
        for (const FunctionRule &rule : rules()) {
            if (rule.factory)
                store(rule.code, channel, *rule.factory);
        }
    }
}

void ControllerModel::save()
{
    _unsaved = false;
    if (_state_file.isEmpty())
        return;
    QJsonArray channels;
    for (const Parameters &parameters : _channels) {
        QJsonObject values;
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            values.insert(QString(QLatin1Char(it.key())), it.value());
        channels.append(values);
    }
    QSaveFile file(_state_file);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("channels"), channels}}).toJson()) < 0 ||
        !file.commit()) {
        qWarning("cannot save the parameters to %s: %s", qPrintable(_state_file),
                 qPrintable(file.errorString()));
    }
}

// A missing or damaged state file leaves the factory values, as a controller with a blank flash
// would; each value is taken only when it lies in its function's range.
void ControllerModel::load()
{
    QFile file(_state_file);
    if (_state_file.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QJsonArray channels = QJsonDocument::fromJson(file.readAll()).object().value(u"channels").toArray();
    for (int channel = 0; channel < link::CHANNEL_COUNT && channel < channels.size(); ++channel) {
        const QJsonObject values = channels.at(channel).toObject();
        for (const FunctionRule &rule : rules()) {
            const QJsonValue value = values.value(QString(QLatin1Char(rule.code)));
            const qint64 number = value.toInteger(-1);
            if (rule.factory && value.isDouble() && number >= rule.min && number <= rule.max)
                store(rule.code, channel, number);
        }
    }
}

} // namespace lc::sim
