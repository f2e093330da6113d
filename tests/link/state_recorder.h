#pragma once

#include "link/controller_state.h"

#include <QObject>
#include <QStringList>

// Writes the signals of a controller state as lines in the order they come: "L[0]=100" for a
// channel value reported, "T=2" for a global one, and the same after "changed " for the change
// signals when they are asked for.
class StateRecorder
{
public:
    enum class Changes { Skip, Record };

    explicit StateRecorder(const lc::link::ControllerState &state, Changes changes = Changes::Skip)
    {
        using lc::link::ControllerState;
        QObject::connect(
            &state, &ControllerState::channel_reported, &_context,
            [this](QChar func, int channel, qint64 value) { lines << channel_line(func, channel, value); });
        QObject::connect(&state, &ControllerState::global_reported, &_context,
                         [this](QChar func, qint64 value) { lines << global_line(func, value); });
        if (changes == Changes::Skip)
            return;
        QObject::connect(&state, &ControllerState::channel_changed, &_context,
                         [this](QChar func, int channel, qint64 value) {
                             lines << QStringLiteral("changed ") + channel_line(func, channel, value);
                         });
        QObject::connect(&state, &ControllerState::global_changed, &_context,
                         [this](QChar func, qint64 value) {
                             lines << QStringLiteral("changed ") + global_line(func, value);
                         });
    }

    QStringList lines;

private:
    static QString channel_line(QChar func, int channel, qint64 value)
    {
        return QStringLiteral("%1[%2]=%3").arg(func).arg(channel).arg(value);
    }
    static QString global_line(QChar func, qint64 value)
    {
        return QStringLiteral("%1=%2").arg(func).arg(value);
    }

    QObject _context; // ends the connections with the recorder
};
