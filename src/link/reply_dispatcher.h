#pragma once

#include "link/reply_targets.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace lc::link {

// Routes each reply segment by its function code alone, whatever command caused it, so a value
// read back after a typed frame fills the controls like any other.
class ReplyDispatcher
{
public:
    explicit ReplyDispatcher(ReplyTargets &targets);

    void _apply_response(const QString &seg);

private:
    struct Group
    {
        int idx;
        QStringView digits;
        qint64 value;
    };

    QList<Group> groups_of(QStringView body) const;
    void apply_modes(QStringView body);
    void apply_global_mode(qint64 mode);
    void apply_fan(QStringView body);

    ReplyTargets &_targets;
    const QRegularExpression pat_group;
};

} // namespace lc::link
