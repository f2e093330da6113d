#include "console/trend/drag_bar.h"

#include <QAccessible>
#include <QTest>

using lc::console::DragBar;

// The bar that sizes the trend: a splitter to assistive technology, moved from the keyboard.
class DragBarTest : public QObject
{
    Q_OBJECT

private slots:
    void bar_isANamedSplitter();
    void key_movesTheHeight_data();
    void key_movesTheHeight();
};

void DragBarTest::bar_isANamedSplitter()
{
    QWidget window;
    int height = 300;
    auto *bar = new DragBar(
        QStringLiteral("趋势图高度"), [&height] { return height; }, [&height](int px) { height = px; },
        &window);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
    QCOMPARE(iface->role(), QAccessible::Splitter);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("趋势图高度"));
    QVERIFY(iface->state().focusable);
}

void DragBarTest::key_movesTheHeight_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("height");
    // Upwards makes the trend below the bar taller.
    QTest::newRow("up") << int(Qt::Key_Up) << 320;
    QTest::newRow("down") << int(Qt::Key_Down) << 280;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 400;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 200;
    QTest::newRow("left: not a bar key") << int(Qt::Key_Left) << 300;
}

// The keys reach the bar through the focus, as the operator's do: Tab lands on it.
void DragBarTest::key_movesTheHeight()
{
    QFETCH(int, key);
    QFETCH(int, height);
    QWidget window;
    int wanted = 300;
    auto *bar = new DragBar(
        QStringLiteral("趋势图高度"), [&wanted] { return wanted; }, [&wanted](int px) { wanted = px; },
        &window);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Tab);
    QVERIFY(bar->hasFocus());
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key(key)); // to the focus
    QCOMPARE(wanted, height);
}

QTEST_MAIN(DragBarTest)
#include "drag_bar_test.moc"
