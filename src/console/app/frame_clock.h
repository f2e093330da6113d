#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace lc::console {

// The window's display frames. Whatever shows what arrived (the controls, the traffic log, the
// trend) catches up at the end of a frame, and frames are laid on one grid of the clock's time, so
// Qt paints the window once a frame instead of once for each of them. It ticks only while something
// asks for a tick. The window owns one and hands it to the parts that show; a test hands in its
// own time and ticks it by hand.
class FrameClock : public QObject
{
    Q_OBJECT

public:
    static constexpr int FRAME_MS = 100;

    // Milliseconds on a clock that never goes back.
    using Now = std::function<qint64()>;

    // Without `now`, the time since the clock was made.
    explicit FrameClock(QObject *parent = nullptr, Now now = {});

    qint64 now_ms() const;
    // The end of the frame `ms` falls in: the first frame boundary after it.
    static qint64 frame_end(qint64 ms) { return (ms / FRAME_MS + 1) * FRAME_MS; }

    // Asks for a tick at the end of the current frame.
    void run();
    // Asks for a tick at `due_ms` (on now_ms's clock) or earlier.
    void run_until(qint64 due_ms);
    // Ticks now, whatever was asked.
    void tick();

signals:
    void ticked();

private:
    QElapsedTimer _since;
    Now _now;
    QTimer _timer;
    qint64 _due_ms = 0; // while the timer runs
};

} // namespace lc::console
