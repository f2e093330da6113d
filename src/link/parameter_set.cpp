/*
 * Turns controller parameters into the JSON text of a parameter file and back, and holds such a
 * set against what the controller has reported. Saving goes from the state through from_state and
 * to_json to an atomic write. Loading checks the raw bytes, parses them while DuplicateFinder
 * listens in, and lets Reader turn the tree into a ParameterFile or a list of problems. A loaded
 * set is then checked against the controller's channel count, shown row by row by compare, and
 * turned into frames by write_frames. Which functions take part, their names and their ranges come
 * from the function table, and both comparison and writing see the state through `reported`.
 */
#include "link/parameter_set.h"

#include "common/atomic_file.h"
#include "link/controller_state.h"
#include "link/link_texts.h"

#include <QFile>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace lc::link {

namespace {

using Json = nlohmann::ordered_json;

// A std::string, as the JSON library stores text, so it is written and compared byte for byte
// without a conversion.
const std::string FORMAT_NAME = "light-controller-parameters";
constexpr qint64 FORMAT_VERSION = 1;

// What the engineer reads when a file is refused or compared.
const QString NOT_JSON = QStringLiteral("不是 JSON");
const QString STARTS_WITH_BOM = QStringLiteral("文件以 BOM 开头");
const QString EMPTY_FILE = QStringLiteral("文件为空");
// The size is spelled out here, so it has to change together with PARAMETER_FILE_MAX_BYTES.
const QString FILE_TOO_BIG = QStringLiteral("文件超过 1 MiB");
const QString NOT_PARAMETER_FILE = QStringLiteral("不是参数文件");
const QString VERSION_UNSUPPORTED = QStringLiteral("版本不支持");
const QString MISSING_MEMBER = QStringLiteral("缺少字段");
const QString UNKNOWN_MEMBER = QStringLiteral("未知字段");
const QString DUPLICATE_MEMBER = QStringLiteral("字段重复");
const QString UNKNOWN_CHANNEL = QStringLiteral("未知通道");
const QString NOT_OBJECT = QStringLiteral("应为对象");
const QString NOT_INTEGER = QStringLiteral("应为整数");
const QString NOT_TEXT = QStringLiteral("应为文本");
const QString NOT_BOOLEAN = QStringLiteral("应为 true 或 false");
const QString NOT_TIME = QStringLiteral("应为 ISO 8601 时间");
// Only the upper bound is filled in, from the field's `max`; the lowest value is 0 for all
// functions.
const QString OUT_OF_RANGE = QStringLiteral("超出范围 0–%1");
const QString UNKNOWN_VALUE = QStringLiteral("未知取值 \"%1\"");
const QString COUNT_NOT_READ = QStringLiteral("控制器通道数未读取");
const QString COUNT_DIFFERS = QStringLiteral("文件为 %1 通道，控制器为 %2 通道");
const QString NO_SUCH_CHANNEL = QStringLiteral("控制器没有此通道");

// to_json and the list of required members in read_root spell these two names again as literals,
// so a rename has to reach those places too.
const QString CHANNEL_COUNT_KEY = QStringLiteral("channel_count");
const QString CHANNELS_KEY = QStringLiteral("channels");

using Field = FunctionRow;

// Finds the field a member inside a channel object stands for. Whole-controller functions are
// passed over, so the fan's name inside a channel counts as an unknown member. The pointer leads
// into the static list of parameter_fields and stays valid after the call.
const Field *channel_field_named(const QString &key)
{
    for (const Field &field : parameter_fields()) {
        if (field.per_channel() && field.name() == key)
            return &field;
    }
    return nullptr;
}

// Expects a value that passed `fits`: value_text spells a value without a name as digits, which
// would land in the file as a text that is no value name.
Json json_value(const Field &field, qint64 value)
{
    switch (field.kind) {
    case ValueKind::Number:
        return value;
    case ValueKind::Named:
        return value_text(field, value).toStdString();
    case ValueKind::Flag:
        return value == 1;
    }
    return nullptr;
}

// The fan counts as on for any non-zero report, so a file compares with the state in its own terms.
std::optional<qint64> reported(const ControllerState &state, QChar func, int channel)
{
    // For the fan `channel` plays no part, so callers pass 0. A fan report of 3 gives 1 and equals
    // a file's true; a fan not yet reported stays nothing and does not turn into off.
    if (func != funcs::FAN)
        return state.channel_value(func, channel);
    const std::optional<qint64> fan = state.global_value(func);
    return fan ? std::optional<qint64>(*fan != 0) : std::nullopt;
}

// Exactly the text the file holds. QString::fromUtf8 drops a U+FEFF at the start, which would let
// "\uFEFFstrobe" pass as strobe and hide a repeated member from the byte-wise duplicate check.
QString json_text(const std::string &bytes)
{
    // ConvertInitialBom makes the decoder hand a leading U+FEFF on as a character. The decoder is
    // new for each call, so the start of every text is treated as a start.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// "2024-05-01T10:00:00+08:00". Qt writes "Z" for a zero offset; an explicit offset, "+00:00" included,
// makes every file read the same way.
QString iso_time_with_offset(const QDateTime &time)
{
    const int offset = time.offsetFromUtc();
    const QDateTime local = time.toOffsetFromUtc(offset);
    // The sign is written separately, so the division works on the absolute offset: -12600 seconds
    // are 210 minutes, which gives "-03:30".
    const int minutes = qAbs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// An empty parent is the root of the file, whose members get no leading dot: "note", but
// "channels.B".
QString member_path(const QString &parent, const QString &key)
{
    return parent.isEmpty() ? key : parent + QLatin1Char('.') + key;
}

QString channel_path(int channel)
{
    return member_path(CHANNELS_KEY, channel_letter(channel));
}

// Integers only: 12.5 and "12" are refused, since an engineer who typed them may have meant something
// the controller cannot hold.
std::optional<qint64> json_whole(const Json &value)
{
    // This test has to come first, because is_number_integer is true for unsigned numbers as well.
    // Capping at the largest qint64 keeps a huge number huge: 18446744073709551615 would otherwise
    // wrap to -1, while capped it still fails a range check as too large.
    if (value.is_number_unsigned())
        return qint64(qMin<std::uint64_t>(value.get<std::uint64_t>(), std::numeric_limits<qint64>::max()));
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

// Walks the parsed tree and carries on after a problem, so the engineer sees the faults of a file
// in one go. What was read before or after a fault stays in the output, so the caller has to look
// at `problems` before it uses the result.
class Reader
{
public:
    QList<Problem> problems;

    void refuse(const QString &path, const QString &reason) { problems.append({path, reason}); }

    // Checks in two steps: first the JSON type the field's kind calls for, then, for numbers and
    // names, the value itself through the function table. A flag needs no second step, since a
    // JSON boolean has no value out of range. A refused value is recorded under `path` and gives
    // nothing.
    std::optional<qint64> read_field(const Field &field, const Json &value, const QString &path)
    {
        SpelledValue spelled;
        switch (field.kind) {
        case ValueKind::Number: {
            const std::optional<qint64> number = json_whole(value);
            if (!number) {
                refuse(path, NOT_INTEGER);
                return std::nullopt;
            }
            spelled = value_of_number(field, *number);
            break;
        }
        case ValueKind::Named:
            if (!value.is_string()) {
                refuse(path, NOT_TEXT);
                return std::nullopt;
            }
            spelled = value_of_name(field, json_text(value.get_ref<const std::string &>()));
            break;
        case ValueKind::Flag:
            if (!value.is_boolean()) {
                refuse(path, NOT_BOOLEAN);
                return std::nullopt;
            }
            return value.get<bool>() ? 1 : 0;
        }
        switch (spelled.fault) {
        case ValueFault::None:
            return spelled.value;
        case ValueFault::UnknownName:
            // get_ref throws on anything but a string; the fault for an unknown name comes from
            // the Named case, which has already checked the type.
            refuse(path, UNKNOWN_VALUE.arg(json_text(value.get_ref<const std::string &>())));
            break;
        default:
            refuse(path, OUT_OF_RANGE.arg(field.max));
            break;
        }
        return std::nullopt;
    }

    std::optional<QString> read_text(const Json &value, const QString &path)
    {
        if (value.is_string())
            return json_text(value.get_ref<const std::string &>());
        refuse(path, NOT_TEXT);
        return std::nullopt;
    }

    void read_channels(const Json &value, ParameterSet &set)
    {
        if (!value.is_object())
            return refuse(CHANNELS_KEY, NOT_OBJECT);
        for (const auto &[letter_bytes, channel_object] : value.items()) {
            const QString letter = json_text(letter_bytes);
            const QString path = member_path(CHANNELS_KEY, letter);
            // The length is tested before front(), which must not be called on the empty text that
            // a member named "" gives. It also keeps "AB" from passing as the channel of its first
            // letter.
            const int channel = letter.size() == 1 ? channel_index(letter.front()) : -1;
            if (channel < 0) {
                refuse(path, UNKNOWN_CHANNEL);
                continue;
            }
            if (!channel_object.is_object()) {
                refuse(path, NOT_OBJECT);
                continue;
            }
            for (const auto &[key_bytes, member] : channel_object.items()) {
                const QString key = json_text(key_bytes);
                const Field *field = channel_field_named(key);
                if (!field) {
                    refuse(member_path(path, key), UNKNOWN_MEMBER);
                    continue;
                }
                // Only accepted values are stored. A parameter the file leaves out is no problem:
                // it stays absent from the map, and compare and write_frames pass over it.
                if (const auto number = read_field(*field, member, member_path(path, key)))
                    set.channels[channel][field->func()] = *number;
            }
        }
    }

    // Goes through the members that are there, so unknown ones are noticed, and looks for missing
    // ones afterwards. A wrong format or version does not end the walk; it is one problem among
    // the others.
    void read_root(const Json &root, ParameterFile &file)
    {
        if (!root.is_object())
            return refuse({}, NOT_OBJECT);
        for (const auto &[key_bytes, value] : root.items()) {
            const QString key = json_text(key_bytes);
            if (key == u"format") {
                // The type test has to stand before get_ref, which throws on a value that is no
                // string: parse_parameter_set calls this outside its try block, so the exception
                // would escape.
                if (!value.is_string() || value.get_ref<const std::string &>() != FORMAT_NAME)
                    refuse(key, NOT_PARAMETER_FILE);
            } else if (key == u"version") {
                // An empty optional differs from the number, so "1" as text and 1.5 are refused as
                // unsupported versions too.
                if (json_whole(value) != FORMAT_VERSION)
                    refuse(key, VERSION_UNSUPPORTED);
            } else if (key == CHANNEL_COUNT_KEY) {
                // Any whole number is taken here; whether it suits the controller is the business
                // of problems_against_controller.
                if (const std::optional<qint64> count = json_whole(value))
                    file.channel_count = *count;
                else
                    refuse(key, NOT_INTEGER);
            } else if (key == u"saved_at") {
                const std::optional<QString> text = read_text(value, key);
                // The text is parsed only to check it and is kept as it was written. Milliseconds
                // may be present or absent. A value that is no text has already been refused by
                // read_text, so it gets no second problem.
                if (text && !QDateTime::fromString(*text, Qt::ISODateWithMs).isValid())
                    refuse(key, NOT_TIME);
                file.saved_at = text.value_or(QString());
            } else if (key == u"note") {
                file.note = read_text(value, key).value_or(QString());
            } else if (key == function_of(funcs::FAN).name()) {
                if (const auto fan = read_field(function_of(funcs::FAN), value, key))
                    file.set.fan = *fan != 0;
            } else if (key == CHANNELS_KEY) {
                read_channels(value, file.set);
            } else {
                refuse(key, UNKNOWN_MEMBER);
            }
        }
        // The fan, saved_at and note are not in this list: a file without them loads, with the fan
        // unset and the texts empty.
        for (const char *required : {"format", "version", "channel_count", "channels"}) {
            if (!root.contains(required))
                refuse(QString::fromLatin1(required), MISSING_MEMBER);
        }
    }
};

// The parser keeps the last of two members with one name; an engineer who pasted a line twice would
// never learn which one counts, so a repeated name is a problem of its own. Arrays are followed too,
// so a repeated member inside one is reported where it is ("note[1].a").
class DuplicateFinder
{
public:
    QList<Problem> found;

    // The parser calls this for every event while it builds the tree, which is the one moment when
    // both members of a repeated name can be seen. The depth argument is not needed, since `_open`
    // mirrors the nesting. The result is true throughout, because false would make the parser drop
    // the value.
    bool operator()(int, Json::parse_event_t event, Json &parsed)
    {
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            // child_path is worked out before the push, while the parent is still the innermost
            // container; afterwards it would look at the new one.
            _open.push_back({child_path(), event == Json::parse_event_t::array_start, {}, {}, 0});
            break;
        case Json::parse_event_t::key: {
            OpenContainer &object = _open.back();
            const std::string &key = parsed.get_ref<const std::string &>();
            object.last_key = json_text(key);
            // insert reports false when the name is already in the set. In {"a":1,"a":2} the
            // second "a" gives one problem; a name written three times gives two.
            if (!object.keys.insert(key).second)
                found.append({member_path(object.path, object.last_key), DUPLICATE_MEMBER});
            break;
        }
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            // The closed container has to leave the stack first, so that element_done counts it in
            // its parent. In "note": [{}, {"a":1,"a":2}] closing the first object moves the index
            // from 0 to 1, and the repeated member is reported as "note[1].a".
            _open.pop_back();
            element_done();
            break;
        case Json::parse_event_t::value:
            element_done();
            break;
        }
        return true;
    }

private:
    struct OpenContainer
    {
        QString path;
        bool array = false;
        std::set<std::string> keys; // exactly as written, after escapes are read
        // The member whose value is being read; child_path takes the name of a nested container
        // from here.
        QString last_key;
        qsizetype next_index = 0;
    };

    // The path of the value that starts now, inside the innermost open container.
    QString child_path() const
    {
        // The outermost value has no parent and gets the empty path.
        if (_open.empty())
            return {};
        const OpenContainer &parent = _open.back();
        if (parent.array)
            return parent.path + QStringLiteral("[%1]").arg(parent.next_index);
        return member_path(parent.path, parent.last_key);
    }

    // Counts a finished element when it sits directly in an array; members of an object are told
    // apart by name and need no index. The stack is empty once the outermost value has closed,
    // hence the first test.
    void element_done()
    {
        if (!_open.empty() && _open.back().array)
            ++_open.back().next_index;
    }

    // The containers around the current place, outermost first. The parser reports a start and an
    // end for each, so back() is the innermost one.
    std::vector<OpenContainer> _open;
};

ParseResult refused(const QString &reason)
{
    return {std::nullopt, {{QString(), reason}}};
}

// Groups "A0100C0100" for every channel whose value of `func` differs from the state, limited to the
// channels whose file value is `only` when one is given.
QString differing_groups(const ParameterSet &file, const ControllerState &state, QChar func,
                         std::optional<qint64> only)
{
    QString groups;
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        const auto found = file.channels[channel].constFind(func);
        // The lookup has to be tested before it is dereferenced: a channel without this parameter
        // has no entry, and it is left alone.
        if (found == file.channels[channel].cend() || (only && *found != *only))
            continue;
        // A value the controller has not reported is an empty optional, which differs from any
        // number, so it is written.
        if (reported(state, func, channel) != *found)
            groups += channel_letter(channel) + wire_field(function_of(func), *found);
    }
    return groups;
}

} // namespace

const std::vector<FunctionRow> &parameter_fields()
{
    // Built on the first call and not changed afterwards, which is what lets channel_field_named
    // give out pointers into it. The two passes over the table put the per-channel rows ahead of
    // the whole-controller ones and keep the table's order within each part.
    static const std::vector<FunctionRow> fields = [] {
        std::vector<FunctionRow> in_file;
        for (const bool per_channel : {true, false}) {
            for (const FunctionRow &row : function_table()) {
                if (row.in_file && row.per_channel() == per_channel)
                    in_file.push_back(row);
            }
        }
        return in_file;
    }();
    return fields;
}

ParameterSet from_state(const ControllerState &state)
{
    ParameterSet set;
    if (const std::optional<qint64> fan = reported(state, funcs::FAN, 0))
        set.fan = *fan != 0;
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        for (const QChar func : PARAMETER_FUNCS) {
            const std::optional<qint64> value = state.channel_value(func, channel);
            if (value && fits(function_of(func), *value))
                set.channels[channel][func] = *value;
        }
    }
    return set;
}

qint64 file_channel_count(const ControllerState &state)
{
    return state.global_value(funcs::CHANNEL_COUNT).value_or(CHANNEL_COUNT);
}

QByteArray to_json(const ParameterSet &set, qint64 channel_count, const QString &note,
                   const QDateTime &saved_at)
{
    // ordered_json keeps members in the order they are first assigned, so the order of the
    // statements below is the order in the file.
    Json root = Json::object();
    root["format"] = FORMAT_NAME;
    root["version"] = FORMAT_VERSION;
    root["channel_count"] = channel_count;
    root["saved_at"] = iso_time_with_offset(saved_at).toStdString();
    root["note"] = note.toStdString();
    // A fan that is not known is left out and not written as false, so loading the file later does
    // not switch it off.
    if (set.fan)
        root[function_of(funcs::FAN).key] = json_value(function_of(funcs::FAN), *set.fan);
    Json channels = Json::object();
    // A channel the controller lacks would make the file one that same controller refuses.
    const int written = int(std::clamp<qint64>(channel_count, 0, CHANNEL_COUNT));
    // With a count of 2 the first two channels are written. A count above CHANNEL_COUNT is held to
    // it and a negative one writes no channel, while the "channel_count" member still carries the
    // number that was given.
    for (int channel = 0; channel < written; ++channel) {
        Json values = Json::object();
        for (const QChar func : PARAMETER_FUNCS) {
            const Field &field = function_of(func);
            const auto found = set.channels[channel].constFind(func);
            // A value the file cannot carry would make a file that no one can load.
            if (found != set.channels[channel].cend() && fits(field, *found))
                values[field.key] = json_value(field, *found);
        }
        // A channel without values is written as well, as an empty object, which reads back as an
        // empty map.
        channels[QString(channel_letter(channel)).toStdString()] = std::move(values);
    }
    root["channels"] = std::move(channels);
    // dump itself ends without a line break, so the closing newline is added here.
    const std::string text = root.dump(2, ' ', false) + '\n';
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::optional<QString> save_parameter_set(const QString &path, const ParameterSet &set, qint64 channel_count,
                                          const QString &note, const QDateTime &saved_at)
{
    return common::save_atomically(path, to_json(set, channel_count, note, saved_at));
}

ParseResult parse_parameter_set(const QByteArray &bytes)
{
    // The parser would refuse an empty file as well, but only as text that is not JSON; testing
    // first gives the engineer the real reason.
    if (bytes.isEmpty())
        return refused(EMPTY_FILE);
    if (bytes.size() > PARAMETER_FILE_MAX_BYTES)
        return refused(FILE_TOO_BIG);
    // The parser skips a byte-order mark without a word, but the file is meant to have none.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return refused(STARTS_WITH_BOM);
    DuplicateFinder duplicates;
    Json root;
    try {
        // The parser takes its callback by value. Without std::ref it would fill a copy, and
        // `duplicates.found` would still be empty after parsing.
        root = Json::parse(bytes.cbegin(), bytes.cend(), std::ref(duplicates));
    } catch (const Json::exception &) {
        // Invalid UTF-8 lands here too.
        return refused(NOT_JSON);
    }
    Reader reader;
    // Repeated members are no error to the parser, so they are put in front of what Reader finds
    // and refuse the file in the same way.
    reader.problems = duplicates.found;
    ParameterFile file;
    reader.read_root(root, file);
    if (!reader.problems.isEmpty())
        return {std::nullopt, reader.problems};
    return {std::move(file), {}};
}

ParseResult load_parameter_set(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(file.errorString());
    // Read one byte past the limit at most, so a huge file is refused without reading it whole.
    const QByteArray bytes = file.read(PARAMETER_FILE_MAX_BYTES + 1);
    // A failed read can give fewer bytes or none. Testing for it before parsing keeps a disk error
    // from being reported as an empty file or as bad JSON.
    if (file.error() != QFileDevice::NoError)
        return refused(file.errorString());
    return parse_parameter_set(bytes);
}

QList<Problem> problems_against_controller(const ParameterSet &set, qint64 file_channel_count,
                                           std::optional<qint64> controller_count)
{
    if (!controller_count)
        return {{CHANNEL_COUNT_KEY, COUNT_NOT_READ}};
    QList<Problem> problems;
    if (file_channel_count != *controller_count)
        problems.append({CHANNEL_COUNT_KEY, COUNT_DIFFERS.arg(file_channel_count).arg(*controller_count)});
    // Looks at what the set holds and not at the count the file states, since a file can state 2
    // and still fill the fourth channel. Starting from at least 0 keeps the index inside the
    // array; with a controller of CHANNEL_COUNT channels the loop does not run.
    for (int channel = int(qMax<qint64>(*controller_count, 0)); channel < CHANNEL_COUNT; ++channel) {
        if (!set.channels[channel].isEmpty())
            problems.append({channel_path(channel), NO_SUCH_CHANNEL});
    }
    return problems;
}

QList<Difference> compare(const ParameterSet &file, const ControllerState &state)
{
    // Builds one row. No channel means the fan, for which `reported` ignores the 0 it is given. An
    // unreported value counts as different, by the same comparison that write_frames relies on.
    const auto row = [&state](std::optional<int> channel, QChar func, qint64 file_value) {
        const Field &field = function_of(func);
        const std::optional<qint64> now = reported(state, func, channel.value_or(0));
        return Difference{channel, field.name(), now ? value_text(field, *now) : texts::NOT_READ,
                          value_text(field, file_value), now != file_value};
    };
    QList<Difference> rows;
    if (file.fan)
        rows.append(row(std::nullopt, funcs::FAN, *file.fan));
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        for (const QChar func : PARAMETER_FUNCS) {
            const auto found = file.channels[channel].constFind(func);
            if (found != file.channels[channel].cend())
                rows.append(row(channel, func, *found));
        }
    }
    return rows;
}

QStringList write_frames(const ParameterSet &file, const ControllerState &state)
{
    // The value names of a switch: 0 is on, 1 is off.
    constexpr qint64 SWITCH_ON = 0;
    constexpr qint64 SWITCH_OFF = 1;
    QStringList frames;
    // Adds at most one frame for a function, and none when no channel needs a change. `only`
    // narrows it to the channels whose file value is that number.
    const auto add = [&](QChar func, std::optional<qint64> only) {
        const QString groups = differing_groups(file, state, func, only);
        if (!groups.isEmpty())
            frames.append(frame_groups_write(func, groups));
    };
    const std::vector<FunctionRow> &fields = parameter_fields();
    // Picks the functions by the table's write order and not by letter, so a row newly marked
    // OffFirstOnLast joins both passes; its values then have to mean 0 for on and 1 for off as
    // well.
    const auto switches = [&fields](const auto &each) {
        for (const FunctionRow &row : fields) {
            if (row.write == WriteOrder::OffFirstOnLast)
                each(row.func());
        }
    };
    // Suppose the file has channel A on and B off while the controller reports the opposite. This
    // pass sends the group for B with value 1, the loop below sends the other settings, and the
    // last pass sends the group for A with value 0.
    switches([&](QChar func) { add(func, SWITCH_OFF); });
    // Goes over the table itself and not over `fields`, which moves whole-controller rows to the
    // end; here the fan is written at its own place in the table.
    for (const FunctionRow &row : function_table()) {
        if (!row.in_file || row.write != WriteOrder::InOrder)
            continue;
        // Whole-controller rows have no channel groups and need a frame of their own kind. The fan
        // is the one such setting a ParameterSet has room for; another row of that scope would be
        // passed over here until the set gets a member for it. The file's bool is turned into 0 or
        // 1 to match what `reported` gives.
        if (row.per_channel())
            add(row.func(), std::nullopt);
        else if (row.code == funcs::FAN && file.fan && reported(state, row.func(), 0) != qint64(*file.fan))
            frames.append(frame_global_write(row.func(), wire_field(row, *file.fan)));
    }
    // A channel's switch value equals at most one of the two limits, so no channel is switched in
    // both passes.
    switches([&](QChar func) { add(func, SWITCH_ON); });
    return frames;
}

} // namespace lc::link
