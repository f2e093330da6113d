#pragma once

#include <QObject>
#include <QTimer>

namespace lc::console {

// The window's display frame. Whatever shows what arrived (the controls, the traffic log) catches
// up on the same tick, so Qt paints the window once a frame instead of once for each of them. It
// ticks only while something asks for the next frame.
class FrameClock : public QObject
{
    Q_OBJECT

public:
    static constexpr int FRAME_MS = 66;

    // The application's clock.
    static FrameClock &instance();

    // Asks for a tick at the end of the current frame, or FRAME_MS from now when none runs.
    void run();

signals:
    void ticked();

private:
    explicit FrameClock(QObject *parent);

    QTimer _timer;
};

} // namespace lc::console
