#include "console/look/steady_scroll_bar.h"

#include <QApplication>
#include <QTest>

using lc::console::SteadyScrollBar;

// The bar repaints for a change of range or value exactly when it would look different.
class SteadyScrollBarTest : public QObject
{
    Q_OBJECT

private slots:
    void repaintsOnlyWhenItLooksDifferent();
};

namespace {

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

void SteadyScrollBarTest::repaintsOnlyWhenItLooksDifferent()
{
    SteadyScrollBar bar(Qt::Vertical);
    bar.resize(16, 300);
    bar.setPageStep(20);
    bar.setRange(0, 100000);
    bar.setValue(bar.maximum());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    PaintCounter counter;
    bar.installEventFilter(&counter);
    const auto paints_after = [&](const std::function<void()> &change) {
        QCoreApplication::processEvents();
        counter.paints = 0;
        change();
        QCoreApplication::processEvents(); // the bar's look, then the repaint it asks for
        QCoreApplication::processEvents();
        return counter.paints;
    };

    // A log following its end: the smallest handle stays at the foot.
    QCOMPARE(paints_after([&] {
                 for (int more = 1; more <= 50; ++more) {
                     bar.setMaximum(100000 + more);
                     bar.setValue(bar.maximum());
                 }
             }),
             0);
    // The handle moves, leaves the end, or grows: each shows.
    QVERIFY(paints_after([&] { bar.setValue(0); }) > 0);
    QVERIFY(paints_after([&] { bar.setValue(1); }) > 0); // at the top, no longer at its minimum
    QVERIFY(paints_after([&] { bar.setRange(0, 40); }) > 0);
}

QTEST_MAIN(SteadyScrollBarTest)
#include "steady_scroll_bar_test.moc"
