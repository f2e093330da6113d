#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The JSON and URL rules shared by the notice client, its local files and the ticker's configuration.
namespace lc::notices {

using Json = nlohmann::ordered_json;

// False for absent (null), false, 0, "", [] and {}; true for everything else, any non-empty text included.
bool json_truth(const Json &value);

// A number's whole part (cut toward zero), or a text holding a decimal integer with optional sign and
// white space around it. Anything else, or a value outside 64 bits, gives nothing.
std::optional<qint64> json_integer(const Json &value);

// Text of a JSON string, kept whole even when it holds U+0000.
QString json_string(const Json &value);

// Parses UTF-8 text as JSON. Throws BridgeError for a leading byte-order mark, invalid UTF-8, invalid
// JSON or nesting deeper than JSON_MAX_DEPTH (deep nesting would exhaust the stack when copied). The
// error text gives the place and the kind of fault but never quotes the input, so it can be logged.
Json parse_json(const QByteArray &utf8);
inline constexpr int JSON_MAX_DEPTH = 512;

// A flat object as one line of JSON with ", " and ": " between members and non-ASCII written as
// itself, the form the service has always been sent. Nested values would come out compact.
QByteArray dump_spaced(const Json &object);

// UTF-8 bytes of the text; ASCII letters, digits, "-", ".", "_", "~" and "/" stay, every other byte
// becomes "%XX" with upper-case hex digits.
QByteArray percent_encode(const QString &text);

} // namespace lc::notices
