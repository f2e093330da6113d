/*
 * Writes a byte array to a path through QSaveFile and returns the failing step's error as text.
 */
#include "common/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace lc::common {

std::optional<QString> save_atomically(const QString &path, const QByteArray &content, MissingFolders folders)
{
    const QString dir = QFileInfo(path).path();
    if (folders == MissingFolders::Create && !QDir().mkpath(dir))
        return QStringLiteral("cannot create directory %1").arg(dir);
    QSaveFile file(path);
    // Only commit() puts the new content under the name; returning earlier discards the temporary
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace lc::common
