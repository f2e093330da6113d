#pragma once

#include "console/panels/display_pacer.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace lc::link {
class ControllerState;
}

namespace lc::console {

class FrameClock;

// Shows what the controller state reports at a readable rate (see DisplayPacer): a value that
// keeps changing five times a second, anything else at once. A controller can report hundreds of
// values a second; showing each at once repaints controls far more often than anyone can read
// them, and that painting is what a busy link costs. The state itself takes every value the moment
// it arrives. Held values show on the window's frame clock, so controls due together repaint
// together.
class ReportBatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int GLOBAL = -1;        // the channel of a whole-controller value
    static constexpr int EVERY_CHANNEL = -2; // a batch that holds the functions of all channels

    using Show = std::function<void(QChar func, int channel, qint64 value)>;

    // Holds the reports of the given per-channel functions (of one channel, or of every channel)
    // and whole-controller functions.
    ReportBatch(link::ControllerState &state, FrameClock &clock, const QString &channel_funcs,
                const QString &global_funcs, Show show, QObject *parent, int channel = EVERY_CHANNEL);

    // The function's control shows its values by the names of `names` (a selector): a number that
    // names nothing is dropped as it arrives. Such a value changes nothing on the control, so it
    // must not take the place of a held or hidden value that the control can show.
    void shows_only_named(QChar func, const QStringList &names);

private:
    // One of the functions this batch holds, per channel or for the whole controller.
    bool holds(QChar func, int channel) const;
    bool can_show(QChar func, qint64 value) const;
    void arrive(QChar func, int channel, qint64 value);
    void show_due();

    FrameClock &_clock;
    const QString _channel_funcs;
    const QString _global_funcs;
    const int _channel;
    const Show _show;
    QHash<QChar, qsizetype> _name_counts; // by function, for those shown by name
    DisplayPacer _pacer;
};

} // namespace lc::console
