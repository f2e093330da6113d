#pragma once

#include <QString>

namespace lc::sim {

// A symbolic link with a fixed name to a pseudo-terminal whose name changes from run to run.
// It is removed on destruction, unless by then it points somewhere else (another run took it).
class StableLink
{
public:
    StableLink() = default;
    ~StableLink();
    StableLink(const StableLink &) = delete;
    StableLink &operator=(const StableLink &) = delete;

    // Replaces a link left behind by an earlier run, but never a file that is not a link.
    bool publish(const QString &path, const QString &target, QString *error);

private:
    QString _path;
    QString _target;
};

} // namespace lc::sim
