#include "notices/wire_format.h"

#include "notices/bridge_error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lc::notices {

bool json_truth(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return false;
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<qint64>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<quint64>() != 0;
    case Json::value_t::number_float:
        return value.get<double>() != 0.0;
    case Json::value_t::string:
        return !value.get_ref<const std::string &>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
        return !value.empty();
    }
    return false;
}

static std::optional<qint64> integer_from_text(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype first_digit = trimmed.startsWith(u'+') || trimmed.startsWith(u'-') ? 1 : 0;
    const bool decimal =
        trimmed.size() > first_digit && std::all_of(trimmed.cbegin() + first_digit, trimmed.cend(),
                                                    [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!decimal) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<qint64> json_integer(const Json &value)
{
    // Checked before is_number_integer(), which is true for unsigned numbers as well.
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return qint64(number);
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double whole = std::trunc(value.get<double>());
        // 2^63 is exactly representable; anything at or past it does not fit.
        if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) {
            return std::nullopt;
        }
        return qint64(whole);
    }
    if (value.is_string()) {
        return integer_from_text(json_string(value));
    }
    return std::nullopt;
}

QString json_string(const Json &value)
{
    const auto &bytes = value.get_ref<const std::string &>();
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The parser ends its message with "; last read: '...'" quoting the text it choked on, which may be
// the key of a configuration file or of an answer. What comes before is fixed text and a position.
static std::string without_quoted_input(std::string message)
{
    if (const auto quoted = message.find("; last read: "); quoted != std::string::npos) {
        message.erase(quoted);
    }
    return message;
}

Json parse_json(const QByteArray &utf8)
{
    // nlohmann skips a byte-order mark silently, but a BOM in front of JSON text is not JSON.
    if (utf8.startsWith("\xEF\xBB\xBF")) {
        throw BridgeError("not valid JSON: starts with a byte-order mark");
    }
    const auto limit_depth = [](int depth, Json::parse_event_t, Json &) {
        // The outermost value is depth 0.
        if (depth >= JSON_MAX_DEPTH) {
            throw BridgeError("not valid JSON: nested deeper than " + std::to_string(JSON_MAX_DEPTH));
        }
        return true;
    };
    try {
        return Json::parse(utf8.cbegin(), utf8.cend(), limit_depth);
    } catch (const Json::exception &error) {
        throw BridgeError("not valid JSON: " + without_quoted_input(error.what()));
    }
}

QByteArray dump_spaced(const Json &object)
{
    QByteArray out("{");
    bool first = true;
    for (const auto &[key, value] : object.items()) {
        if (!first) {
            out += ", ";
        }
        first = false;
        out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
        out += ": ";
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    out += '}';
    return out;
}

QByteArray percent_encode(const QString &text)
{
    return text.toUtf8().toPercentEncoding("/");
}

} // namespace lc::notices
