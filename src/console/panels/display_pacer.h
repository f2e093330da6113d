#pragma once

#include <QChar>
#include <QHash>
#include <QList>

#include <optional>

namespace lc::console {

// When a control shows a value the controller reported, the way a multimeter's display updates:
// a value that keeps changing is shown at most five times a second, a value after a quiet spell
// at once, the last value of a stream soon after the stream stops, and the answer to what the
// operator asked for at once. Controls are told apart by function and channel. Times are
// milliseconds on the display clock's time; the caller holds the timer. Paced values fall due at
// the ends of display frames (FrameClock::frame_end), so controls paced together repaint together.
class DisplayPacer
{
public:
    static constexpr qint64 SHOW_EVERY_MS = 200; // a changing value, at most five times a second
    static constexpr qint64 SETTLED_MS = 50;     // nothing newer this long: the stream has stopped
    static constexpr qint64 ASKED_MS = 1000;     // how long an operator's read waits for its answer
    static constexpr qint64 LATE_MS = 5;         // how late a frame's tick may come

    struct Report
    {
        QChar func;
        int channel;
        qint64 value;
        friend bool operator==(const Report &, const Report &) = default;
    };

    // The operator asked for this control's value: its next report shows at once.
    void ask(QChar func, int channel, qint64 now_ms);
    // A report arrives: true when it is to be shown now, otherwise it is held.
    bool arrive(const Report &report, qint64 now_ms);
    // The held reports due by now, the latest of each control, in the order they were first held.
    QList<Report> take_due(qint64 now_ms);
    // When a held control is due to show its value.
    qint64 due_ms(QChar func, int channel) const;
    // When take_due has something next; nothing while nothing is held.
    std::optional<qint64> next_due_ms() const;

private:
    struct Control
    {
        qint64 shown_ms = 0;
        qint64 arrived_ms = 0;
        qint64 asked_until_ms = 0;
        std::optional<qint64> held;
        bool ever_shown = false;
    };

    static quint32 key(QChar func, int channel);
    static qint64 due_of(const Control &control);

    QHash<quint32, Control> _controls;
    QList<quint32> _held; // the controls holding a value, in first-held order
};

} // namespace lc::console
