#pragma once

#include <QString>

// Texts of the notice line.
namespace lc::notices::texts {

// What a screen reader calls the notice line, whatever notice it shows.
inline const QString NOTICE_LINE_NAME = QStringLiteral("通知");

} // namespace lc::notices::texts
