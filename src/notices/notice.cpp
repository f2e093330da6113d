/*
 * Builds a Notice from one element of the service's answer and words it for reading. Parsing is
 * lenient: missing or falsy members fall back to defaults, and values of an unexpected type are
 * turned into text where a text is wanted. Only the id is strict.
 */
#include "notices/notice.h"

#include "notices/bridge_error.h"

namespace lc::notices {

namespace {

// The null value is static so that a reference to it outlives the call. The argument must already
// be known to be an object, which from_json checks first.
const Json &member(const Json &object, const char *key)
{
    static const Json absent;
    const auto found = object.find(key);
    return found == object.end() ? absent : *found;
}

// A text member, or the JSON text of a value of another kind so that it still shows as something.
QString text_member(const Json &object, const char *key, const QString &fallback)
{
    const Json &value = member(object, key);
    if (!json_truth(value)) {
        return fallback;
    }
    if (value.is_string()) {
        return json_string(value);
    }
    // A number such as 5 shows as "5". The replace handler matters because dump would otherwise
    // throw on invalid UTF-8.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

qint64 id_member(const Json &object)
{
    const Json &value = member(object, "id");
    // Falsy values are settled first and give 0, so json_integer sees neither those nor true,
    // which counts as 1.
    if (!json_truth(value)) {
        return 0;
    }
    if (value.is_boolean()) {
        return 1;
    }
    const auto id = json_integer(value);
    if (!id) {
        throw BridgeError("notice id is not an integer: " +
                          value.dump(-1, ' ', false, Json::error_handler_t::replace).substr(0, 80));
    }
    return *id;
}

} // namespace

Notice Notice::from_json(const Json &object)
{
    if (!object.is_object()) {
        throw BridgeError(std::string("notice is not an object but ") + object.type_name());
    }
    Notice notice;
    notice.id = id_member(object);
    notice.title = text_member(object, "title", QString());
    notice.content = text_member(object, "content", QString());
    notice.level = text_member(object, "level", QStringLiteral("info"));
    notice.is_popup = json_truth(member(object, "is_popup"));
    notice.start_time = member(object, "start_time");
    notice.end_time = member(object, "end_time");
    notice.created_at = member(object, "created_at");
    return notice;
}

QString Notice::level_text() const
{
    if (level == u"info") {
        return QStringLiteral("普通");
    }
    if (level == u"warning") {
        return QStringLiteral("重要");
    }
    if (level == u"critical") {
        return QStringLiteral("紧急");
    }
    // A level without a wording of its own is shown as the service sent it.
    return level;
}

QString Notice::debug_text() const
{
    // Level and title go in through one arg call, so a "%3" inside the level is not taken for the
    // title's marker.
    return QStringLiteral("<Notice #%1 [%2] %3>").arg(id).arg(level, title);
}

} // namespace lc::notices
