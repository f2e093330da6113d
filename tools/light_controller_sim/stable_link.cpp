#include "light_controller_sim/stable_link.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace lc::sim {

StableLink::~StableLink()
{
    if (!_path.isEmpty() && QFileInfo(_path).symLinkTarget() == QFileInfo(_target).absoluteFilePath())
        ::unlink(QFile::encodeName(_path).constData());
}

bool StableLink::publish(const QString &path, const QString &target, QString *error)
{
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isSymLink()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link").arg(path);
        return false;
    }
    // Made under a temporary name and renamed over the old one, so the name never goes missing
    // while a client looks for it.
    const QByteArray final_name = QFile::encodeName(path);
    const QByteArray temporary = final_name + ".new" + QByteArray::number(::getpid());
    if (::symlink(QFile::encodeName(target).constData(), temporary.constData()) != 0 ||
        ::rename(temporary.constData(), final_name.constData()) != 0) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        ::unlink(temporary.constData());
        return false;
    }
    _path = path;
    _target = target;
    return true;
}

} // namespace lc::sim
