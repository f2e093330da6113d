#pragma once

#include <QByteArray>
#include <QString>

namespace lc::notices {

// Replaces the file's content through a temporary file in the same directory and a rename, so a crash
// or a full disk leaves either the old file or the new one, never a cut one. Creates missing parent
// directories. Returns an empty text on success, else the failure.
QString save_atomically(const QString &path, const QByteArray &content);

} // namespace lc::notices
