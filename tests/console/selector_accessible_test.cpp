#include "console/panels/read_only_combo.h"
#include "console/panels/selector_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using lc::console::ReadOnlyCombo;
using lc::console::SelectorAccessible;

// What a screen reader meets in a selector: what it sets and for which channel beside the text it
// shows, the list to pick from and no unnamed entry inside.
class SelectorAccessibleTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selector_saysWhatItSetsBesideWhatItShows_data();
    void selector_saysWhatItSetsBesideWhatItShows();
    void description_followsTheNameUnlessOneIsGiven();
    void lineEdit_staysOutOfTheTree();
    void interfaceMadeBeforeServing_isReplaced();
    void labelOfOneSelector_isItsLabelRelation();
    void actions_openTheListAndTakeTheFocus();

private:
    // A selector in a shown window, named as the panels name theirs.
    QComboBox *make(const QString &kind, const QString &name);
    static QAccessibleInterface *iface(QWidget *widget)
    {
        return QAccessible::queryAccessibleInterface(widget);
    }

    std::unique_ptr<QWidget> window;
};

void SelectorAccessibleTest::init()
{
    window = std::make_unique<QWidget>();
    new QHBoxLayout(window.get());
}

void SelectorAccessibleTest::cleanup()
{
    window.reset();
}

QComboBox *SelectorAccessibleTest::make(const QString &kind, const QString &name)
{
    QComboBox *combo = nullptr;
    if (kind == u"read-only") {
        combo = new ReadOnlyCombo({QStringLiteral("0000"), QStringLiteral("0001")}, 6, window.get());
    } else {
        combo = new QComboBox(window.get());
        combo->addItems({QStringLiteral("1 s"), QStringLiteral("500 ms")});
        SelectorAccessible::serve(combo);
    }
    combo->setAccessibleName(name);
    window->layout()->addWidget(combo);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("window not shown");
    return combo;
}

void SelectorAccessibleTest::selector_saysWhatItSetsBesideWhatItShows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("read-only, a notebook column") << "read-only"
                                                  << "CH1 电平反转"
                                                  << "0000";
    QTest::newRow("plain, the refresh period") << "plain"
                                               << "刷新间隔"
                                               << "1 s";
}

// Where Qt names a combo box by its text, four inversion selectors would all be "0000": the purpose
// and channel come in the description. Elsewhere the name itself says them.
void SelectorAccessibleTest::selector_saysWhatItSetsBesideWhatItShows()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QComboBox *combo = make(kind, name);
    QAccessibleInterface *selector = iface(combo);
    QVERIFY(dynamic_cast<SelectorAccessible *>(selector));
    QCOMPARE(selector->role(), QAccessible::ComboBox);
    QCOMPARE(selector->text(QAccessible::Value), shown);
#ifdef Q_OS_UNIX
    QCOMPARE(selector->text(QAccessible::Name), shown);
    QCOMPARE(selector->text(QAccessible::Description), name);
#else
    QCOMPARE(selector->text(QAccessible::Name), name);
    QCOMPARE(selector->text(QAccessible::Description), QString());
#endif
    QVERIFY(!selector->state().editable); // picked from, never typed into
    QVERIFY(selector->state().expandable);
}

void SelectorAccessibleTest::description_followsTheNameUnlessOneIsGiven()
{
    auto *combo =
        static_cast<ReadOnlyCombo *>(make(QStringLiteral("read-only"), QStringLiteral("CH1 电平反转")));
    QAccessibleInterface *selector = iface(combo);
    // A value the list does not hold is shown as it came; the name is what is shown, the
    // description still says what the selector sets.
    combo->show_text(QStringLiteral("0002"));
    QCOMPARE(selector->text(QAccessible::Value), QStringLiteral("0002"));
#ifdef Q_OS_UNIX
    combo->setAccessibleName(QStringLiteral("CH3 输出反转"));
    QCOMPARE(selector->text(QAccessible::Description), QStringLiteral("CH3 输出反转"));
#endif
    combo->setAccessibleDescription(QStringLiteral("第三通道的输出反转"));
    QCOMPARE(selector->text(QAccessible::Description), QStringLiteral("第三通道的输出反转"));
}

// The line edit that shows a read-only selector's text has no name of its own: in the tree it
// would be an unnamed entry inside every selector. The list to pick from stays.
void SelectorAccessibleTest::lineEdit_staysOutOfTheTree()
{
    QComboBox *combo = make(QStringLiteral("read-only"), QStringLiteral("CH2 电平反转"));
    QAccessibleInterface *selector = iface(combo);
    QCOMPARE(selector->childCount(), 1);
    QAccessibleInterface *list = selector->child(0);
    QVERIFY(list);
    QCOMPARE(list->object(), combo->view());
    QCOMPARE(selector->indexOfChild(list), 0);
    QCOMPARE(list->parent(), selector);
    QCOMPARE(list->childCount(), 2);
    QCOMPARE(selector->indexOfChild(iface(combo->lineEdit())), -1);
    const QPoint middle = combo->mapToGlobal(combo->lineEdit()->geometry().center());
    QCOMPARE(selector->childAt(middle.x(), middle.y()), nullptr);
    QVERIFY(!selector->child(1));
}

void SelectorAccessibleTest::interfaceMadeBeforeServing_isReplaced()
{
    auto *combo = new QComboBox(window.get());
    QVERIFY(!dynamic_cast<SelectorAccessible *>(iface(combo))); // Qt's own, held by Qt
    SelectorAccessible::serve(combo);
    QVERIFY(dynamic_cast<SelectorAccessible *>(iface(combo)));
    // Every other combo box keeps Qt's interface.
    QVERIFY(!dynamic_cast<SelectorAccessible *>(iface(new QComboBox(window.get()))));
}

// A label that names one selector ("串口:") is its buddy, which a screen reader reads as the
// selector's label; the serial row and the channel panels rely on it.
void SelectorAccessibleTest::labelOfOneSelector_isItsLabelRelation()
{
    auto *label = new QLabel(QStringLiteral("串口:"), window.get());
    window->layout()->addWidget(label);
    QComboBox *combo = make(QStringLiteral("read-only"), QStringLiteral("串口"));
    label->setBuddy(combo);
    const auto labels = iface(combo)->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), label);
}

// A screen reader opens the list through the selector's action and moves the focus to it through
// the widget's own action, which Qt's combo box interface leaves out.
void SelectorAccessibleTest::actions_openTheListAndTakeTheFocus()
{
    QComboBox *combo = make(QStringLiteral("read-only"), QStringLiteral("CH4 电平反转"));
    QWidget *other = new QLineEdit(window.get());
    window->layout()->addWidget(other);
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    other->setFocus();
    QAccessibleActionInterface *actions = iface(combo)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    actions->doAction(QAccessibleActionInterface::setFocusAction());
    QVERIFY(combo->hasFocus());
    QVERIFY(iface(combo)->state().focused);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(combo->view()->isVisible());
    QVERIFY(iface(combo)->state().expanded);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!combo->view()->isVisible());
}

QTEST_MAIN(SelectorAccessibleTest)
#include "selector_accessible_test.moc"
