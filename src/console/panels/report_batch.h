#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace lc::link {
class ControllerState;
}

namespace lc::console {

// Shows what the controller state reports at display rate: a value after a quiet frame at once,
// values that follow within the frame at its end, the latest of each control in one go. A
// controller can report hundreds of values a second; showing each at once repaints controls far
// more often than anyone can see, and that painting is what a busy link costs. The state itself
// takes every value the moment it arrives. All batches run on the window's frame clock, so the
// controls repaint together, once a frame.
class ReportBatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int GLOBAL = -1; // the channel of a whole-controller value

    using Show = std::function<void(QChar func, int channel, qint64 value)>;

    // Holds the reports of the given per-channel and whole-controller functions.
    ReportBatch(link::ControllerState &state, const QString &channel_funcs, const QString &global_funcs,
                Show show, QObject *parent);

    // Shows what is held now instead of at the end of the frame.
    void flush();

private:
    struct Report
    {
        QChar func;
        int channel;
        qint64 value;
    };

    void hold(QChar func, int channel, qint64 value);

    const QString _channel_funcs;
    const QString _global_funcs;
    const Show _show;
    QList<Report> _held;
    bool _busy = false; // something was shown in this frame
};

} // namespace lc::console
