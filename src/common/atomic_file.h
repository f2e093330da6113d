#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace lc::common {

// Whether a write makes the folders missing on the way to its file, or fails for want of them.
enum class MissingFolders { Refuse, Create };

// Replaces the file's content through a temporary file in the same folder and a rename, so a crash
// or a full disk leaves either the old file or the new one, never a cut one. Nothing on success,
// else the failure.
std::optional<QString> save_atomically(const QString &path, const QByteArray &content,
                                       MissingFolders folders = MissingFolders::Refuse);

} // namespace lc::common
