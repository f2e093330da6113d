#pragma once

#include <QChar>
#include <QString>

namespace lc::link {

// The controls that show reply values. Every operation only changes what is displayed and never
// sends, so a reply can never cause a command.
class ReplyTargets
{
public:
    virtual ~ReplyTargets() = default;
    virtual int channel_count() const = 0;
    virtual void set_brightness(int idx, qint64 value) = 0;
    virtual void set_on(int idx, bool on) = 0;
    virtual void set_mode(int idx, qint64 mode) = 0;
    virtual void set_global_mode(const QString &mode_name) = 0;
    virtual void set_fan(bool on) = 0;
    virtual void backfill(QChar func, int idx, qint64 value) = 0;
    virtual void set_mv(int idx, qint64 mv) = 0;
};

} // namespace lc::link
