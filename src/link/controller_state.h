#pragma once

#include "link/protocol.h"

#include <QList>
#include <QObject>

#include <array>
#include <optional>
#include <vector>

namespace lc::link {

// One channel's value as a reply carried it.
struct ChannelReport
{
    int channel = 0;
    qint64 value = 0;

    friend bool operator==(const ChannelReport &, const ChannelReport &) = default;
};
using ChannelReports = QList<ChannelReport>;

// The last value the controller reported for every function and channel, and whether it has
// reported one at all. Written by the reply dispatcher; windows, tools and files read it and
// observe its signals. Data flows one way: wire -> reply -> state -> view.
//
// Values are the controller's numbers, with two exceptions: W holds 0 for on and 1 for off (a group
// with any digits but "0000" counts as off), and the global T is the mode the controller reported
// for all four channels at once, only ever a number that names a mode.
class ControllerState : public QObject
{
    Q_OBJECT

public:
    // The functions whose replies the state keeps, per channel and for the whole controller, from
    // the function table.
    static const QString CHANNEL_FUNCS;
    static const QString GLOBAL_FUNCS;

    explicit ControllerState(QObject *parent = nullptr);

    std::optional<qint64> channel_value(QChar func, int channel) const;
    std::optional<qint64> global_value(QChar func) const;

    // A function or channel the state does not keep is ignored.
    void report_channel(QChar func, int channel, qint64 value);
    // The values of one reply, in its order: each is stored and reported on its own, then all of
    // them together. `continued`: they are more of the reply reported just before, which a read
    // cut apart.
    void report_channels(QChar func, const ChannelReports &values, bool continued = false);
    void report_global(QChar func, qint64 value);
    // The operator asked for these values (a frame from a button or typed in): views show their
    // answers at once instead of at their display rate.
    void ask(const QList<lc::link::ReportedValue> &values) { emit asked(values); }

signals:
    // Every value a reply carries, also one that repeats the stored value: a reply overwrites
    // what an operator changed and has not sent, and every current sample counts.
    void channel_reported(QChar func, int channel, qint64 value);
    void global_reported(QChar func, qint64 value);
    // What one reply reported, after its values: which values were read together is the reply's
    // to say, not their timing (the current trend makes one sample of them). A value reported
    // alone counts as a reply of its own.
    void channels_reported(QChar func, const lc::link::ChannelReports &values, bool continued);
    // Only when the value differs from the stored one, or none was stored. Comes before the
    // matching *_reported signal, and the new value is stored before either is emitted.
    void channel_changed(QChar func, int channel, qint64 value);
    void global_changed(QChar func, qint64 value);
    void asked(const QList<lc::link::ReportedValue> &values);

private:
    // Stores and reports one value; false for a function or channel the state does not keep.
    bool store_channel(QChar func, int channel, qint64 value);

    std::vector<std::array<std::optional<qint64>, CHANNEL_COUNT>> _channels;
    std::vector<std::optional<qint64>> _globals;
};

} // namespace lc::link
