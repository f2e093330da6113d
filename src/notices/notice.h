#pragma once

#include "notices/wire_format.h"

#include <QString>

namespace lc::notices {

// One notice of the notice-bridge service. The three times are kept as the service sent them and
// never interpreted.
struct Notice
{
    qint64 id = 0;
    QString title;
    QString content;
    QString level = QStringLiteral("info");
    bool is_popup = false;
    Json start_time;
    Json end_time;
    Json created_at;

    // Throws BridgeError when the value is no object or its "id" is no integer.
    static Notice from_json(const Json &object);

    QString level_text() const;
    QString debug_text() const;
};

} // namespace lc::notices
