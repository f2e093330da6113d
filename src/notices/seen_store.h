#pragma once

#include <QString>

#include <set>

namespace lc::notices {

// Ids of the notices already handed out for a pop-up on this machine. The set in memory only grows;
// the file keeps the max_keep largest ids.
class SeenStore
{
public:
    explicit SeenStore(QString path, int max_keep = 500);

    bool is_seen(qint64 id) const;
    void mark(qint64 id);

    void _load();
    void _save() const;

    const QString path;
    const int max_keep;

private:
    std::set<qint64> _ids;
};

} // namespace lc::notices
