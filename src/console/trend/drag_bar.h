#pragma once

#include <QWidget>

#include <functional>

namespace lc::console {

// A thin bar the operator drags up or down to change a height that its owner keeps: the owner
// reads the height when the drag begins and is given the new one as the bar moves (upwards makes
// it taller, since the bar sits on top of what it sizes). From the keyboard, the arrow keys move it
// by a small step and Page Up / Page Down by a large one. Screen readers meet it as a splitter.
class DragBar : public QWidget
{
public:
    using Height = std::function<int()>;
    using SetHeight = std::function<void(int px)>;

    DragBar(const QString &name, Height height, SetHeight set_height, QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const Height _height;
    const SetHeight _set_height;
    int _grab_y = 0;
    int _grab_height = 0;
};

} // namespace lc::console
