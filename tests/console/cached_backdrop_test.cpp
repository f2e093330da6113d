#include "console/look/cached_backdrop.h"
#include "console/panels/read_only_combo.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QSlider>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using lc::console::CachedBackdrop;
using lc::console::ReadOnlyCombo;

namespace {

// Value controls inside a group box on a notebook page: three layers beneath them that each draw
// something of their own in the default style (window, tab pane, frame).
struct ValueWindow
{
    enum Page { PLAIN, SHADED };

    ValueWindow(bool backdrops, Page look = PLAIN)
    {
        auto *column = new QVBoxLayout(&window);
        auto *notebook = new QTabWidget(&window);
        column->addWidget(notebook);
        auto *page = new QWidget;
        notebook->addTab(page, QStringLiteral("触发"));
        if (look == SHADED) { // what lies under a control then depends on where it sits
            QImage stripes(1, 256, QImage::Format_RGB32); // taller than the page: no row repeats
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixel(0, y, qRgb(255 - y / 2, 255, 255 - y));
            QPalette palette = page->palette();
            palette.setBrush(QPalette::Window, QBrush(stripes));
            page->setPalette(palette);
            page->setAutoFillBackground(true);
        }
        auto *group = new QGroupBox(QStringLiteral("通道 1"), page);
        (new QVBoxLayout(page))->addWidget(group);
        auto *rows = new QVBoxLayout(group);
        spacer = new QLabel(QStringLiteral("亮度"), group);
        label = new QLabel(group);
        on = new QCheckBox(QStringLiteral("开启"), group);
        scale = new QSlider(Qt::Horizontal, group);
        scale->setRange(0, 255);
        combo = new ReadOnlyCombo({QStringLiteral("常亮"), QStringLiteral("触发")}, 6, group);
        const QList<QWidget *> controls = {label, on, scale, combo};
        rows->addWidget(spacer);
        for (QWidget *control : controls) {
            rows->addWidget(control);
            if (backdrops)
                CachedBackdrop::keep_for(control);
        }
        rows->addStretch(1); // controls keep their height when something above them grows
        window.resize(320, 260);
        window.show();
    }

    void show_values(int n)
    {
        label->setText(QString::number(1000 + 37 * n));
        on->setChecked(n % 2);
        scale->setValue(n * 40 % 256);
        combo->setCurrentText(n % 2 ? QStringLiteral("常亮") : QStringLiteral("0002"));
    }

    // What the screen shows: the window's backing store, where partial repaints land.
    QImage on_screen() const { return window.screen()->grabWindow(window.winId()).toImage(); }

    QWidget window;
    QLabel *spacer;
    QLabel *label;
    QCheckBox *on;
    QSlider *scale;
    ReadOnlyCombo *combo;
};

void settle()
{
    // Two event-loop turns: the posted update request, then anything it posts.
    for (int turn = 0; turn < 2; ++turn)
        QCoreApplication::processEvents();
    QTest::qWait(20);
}

// Shows the values first to last in both windows, comparing the screens after each.
void show_in_both(ValueWindow &kept, ValueWindow &plain, int first, int last)
{
    for (int n = first; n <= last && !QTest::currentTestFailed(); ++n) {
        kept.show_values(n);
        plain.show_values(n);
        settle();
        QCOMPARE(kept.on_screen(), plain.on_screen());
    }
}

} // namespace

// A control with a kept backdrop repaints alone, and the screen must look exactly as if every
// widget beneath it had been painted again.
class CachedBackdropTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void changingValues_lookTheSameAsAFullRepaint();
    void controlMoved_backdropFollows();
};

void CachedBackdropTest::initTestCase()
{
    // A style whose frames and notebook pane shade the area beneath the controls.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void CachedBackdropTest::changingValues_lookTheSameAsAFullRepaint()
{
    ValueWindow kept(true), plain(false);
    QVERIFY(QTest::qWaitForWindowExposed(&kept.window));
    QVERIFY(QTest::qWaitForWindowExposed(&plain.window));
    show_in_both(kept, plain, 1, 4);
    QVERIFY(kept.label->testAttribute(Qt::WA_OpaquePaintEvent)); // the cheap path was taken
}

void CachedBackdropTest::controlMoved_backdropFollows()
{
    ValueWindow kept(true, ValueWindow::SHADED), plain(false, ValueWindow::SHADED);
    QVERIFY(QTest::qWaitForWindowExposed(&kept.window));
    QVERIFY(QTest::qWaitForWindowExposed(&plain.window));
    show_in_both(kept, plain, 1, 3);
    // A taller row above pushes every control down within the frame.
    for (ValueWindow *window : {&kept, &plain})
        window->spacer->setText(QStringLiteral("亮度\n(0-255)"));
    settle();
    show_in_both(kept, plain, 4, 6);
}

QTEST_MAIN(CachedBackdropTest)
#include "cached_backdrop_test.moc"
