#pragma once

#include <QRect>
#include <QScrollBar>

namespace lc::console {

// A scroll bar that repaints on a change of its range or value only when what it draws changes. A
// log that grows by a few lines every frame changes its range every frame, while the handle, at
// the foot and as small as it gets, stays where it is; a stock bar repaints itself each time.
class SteadyScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the bar draws that its range and value decide.
    struct Look
    {
        QRect handle;
        bool at_minimum = false;
        bool at_maximum = false;
        friend bool operator==(const Look &, const Look &) = default;
    };
    Look look() const;
    void _repaint_if_changed();

    Look _painted;              // what the last paint drew
    bool _check_queued = false; // changes of one batch (range, then value) are looked at together
};

} // namespace lc::console
