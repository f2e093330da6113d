#include "notices/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace lc::notices {

QString save_atomically(const QString &path, const QByteArray &content)
{
    const QString dir = QFileInfo(path).path();
    if (!QDir().mkpath(dir)) {
        return QStringLiteral("cannot create directory %1").arg(dir);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (file.write(content) != content.size() || !file.commit()) {
        return file.errorString();
    }
    return {};
}

} // namespace lc::notices
