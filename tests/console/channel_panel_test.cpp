/*
 * Drives one channel panel through its widgets and through controller reports, and compares the
 * exact frames that reach a fake sender. An operator's action goes from a control through the
 * panel to the sender, where sender.sent records it. A report goes the other way, into the shared
 * state and then, once the clock passes, onto the controls, and must leave sender.sent empty. Each
 * test starts with a panel for channel 0; a test that needs another one calls make_panel again,
 * which replaces the panel but keeps sender, state and clock.
 */
#include "console/panels/channel_panel.h"
#include "display_time.h"
#include "fake_sender.h"
#include "find_button.h"
#include "link/controller_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTest>

using lc::console::ChannelPanel;
using lc::link::ControllerState;

// One channel panel on its own, with a fake gate and a state to report into: what each control
// sends, and that reported values show without sending.
class ChannelPanelTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function and every data row, so no row sees
    // the clicks of another.
    void init();
    void cleanup();

    void switch_sendsOffThenOn();
    void scale_showsWithoutSending_andSetBrightnessSendsItsValue_data();
    void scale_showsWithoutSending_andSetBrightnessSendsItsValue();
    void modePick_sendsItsCode();
    void report_showsWithoutSending_data();
    void report_showsWithoutSending();
    void repeatedReport_overwritesTheOperatorsUnsentChange();
    void closedPort_warnsOnceAndKeepsTheOperatorsChange();

private:
    void make_panel(int idx);
    QCheckBox *box() const { return find_named<QCheckBox>(panel.get(), name(QStringLiteral("开启"))); }
    QSlider *scale() const { return find_named<QSlider>(panel.get(), name(QStringLiteral("亮度"))); }
    QLabel *number() const { return find_named<QLabel>(panel.get(), name(QStringLiteral("亮度值"))); }
    QComboBox *mode() const { return find_named<QComboBox>(panel.get(), name(QStringLiteral("模式"))); }
    // Channels count from 0 in code and from 1 in control names: channel 2 looks for "CH3 开启".
    QString name(const QString &control) const { return QStringLiteral("CH%1 ").arg(channel + 1) + control; }
    void pick_mode(int index);
    // A value the controller reports, shown without waiting for the display.
    void report(QChar func, int channel, qint64 value)
    {
        // The parameter hides the member of the same name, so a report can address a channel other
        // than the panel's. The value must be in the state before the clock passes.
        state->report_channel(func, channel, value);
        time.pass(clock);
    }

    FakeSender sender;
    DisplayTime time;
    // Initialised from time, so it must stay declared after it.
    lc::console::FrameClock clock{nullptr, time.now()};
    std::unique_ptr<ControllerState> state;
    std::unique_ptr<ChannelPanel> panel;
    int channel = 0;
};

void ChannelPanelTest::init()
{
    sender = FakeSender{};
    state = std::make_unique<ControllerState>();
    make_panel(0);
}

void ChannelPanelTest::cleanup()
{
    // The panel was built on *state, so it goes first.
    panel.reset();
    state.reset();
}

void ChannelPanelTest::make_panel(int idx)
{
    // The lookups build their names from this, so it has to change together with the panel.
    channel = idx;
    panel = std::make_unique<ChannelPanel>(idx, sender, *state, clock);
    panel->show();
}

void ChannelPanelTest::pick_mode(int index)
{
    mode()->setCurrentIndex(index);
    emit mode()->activated(index); // what the operator's pick adds to the index change
}

// Index 2 gives the letter C in title and frames. The switch starts ticked and its code is
// inverted: unticking sends 0001, ticking sends 0000.
void ChannelPanelTest::switch_sendsOffThenOn()
{
    make_panel(2);
    QCOMPARE(panel->title(), QStringLiteral("通道 3 (C)"));
    box()->click();
    QVERIFY(!box()->isChecked());
    box()->click();
    QCOMPARE(sender.sent, (QStringList{"SWC0001#", "SWC0000#"}));
}

void ChannelPanelTest::scale_showsWithoutSending_andSetBrightnessSendsItsValue_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("frame");
    QTest::newRow("100") << 100 << "SLA0100#";
    QTest::newRow("bottom") << 0 << "SLA0000#";
    QTest::newRow("top") << 255 << "SLA0255#";
}

void ChannelPanelTest::scale_showsWithoutSending_andSetBrightnessSendsItsValue()
{
    QFETCH(int, position);
    QFETCH(QString, frame);
    // Moves the slider off its starting value of 0 first; otherwise setValue(0) in the "bottom"
    // row would change nothing and signal nothing.
    scale()->setValue(1);
    scale()->setValue(position); // as a drag does
    QCOMPARE(number()->text(), QString::number(position));
    QVERIFY(sender.sent.isEmpty());

    find_button(panel.get(), QStringLiteral("设置亮度"))->click();
    QCOMPARE(sender.sent, QStringList{frame});
}

void ChannelPanelTest::modePick_sendsItsCode()
{
    make_panel(1);
    pick_mode(1);
    pick_mode(2);
    QCOMPARE(sender.sent, (QStringList{"STB0001#", "STB0002#"}));
}

void ChannelPanelTest::report_showsWithoutSending_data()
{
    QTest::addColumn<QChar>("func");
    QTest::addColumn<int>("channel");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("shown"); // brightness, switch, mode

    // A fresh panel shows "0 on 常亮", and a row names what is left after one report. Brightness is
    // clamped to the slider, so 1000200 shows as 255 and -4 as 0.
    QTest::newRow("brightness") << QChar(u'L') << 0 << qint64(100) << "100 on 常亮";
    QTest::newRow("brightness above the scale") << QChar(u'L') << 0 << qint64(1000200) << "255 on 常亮";
    QTest::newRow("brightness below the scale") << QChar(u'L') << 0 << qint64(-4) << "0 on 常亮";
    QTest::newRow("switch off") << QChar(u'W') << 0 << qint64(1) << "0 off 常亮";
    QTest::newRow("switch on") << QChar(u'W') << 0 << qint64(0) << "0 on 常亮";
    QTest::newRow("mode strobe") << QChar(u'T') << 0 << qint64(2) << "0 on 频闪";
    QTest::newRow("mode without a name") << QChar(u'T') << 0 << qint64(3) << "0 on 常亮";
    QTest::newRow("another channel") << QChar(u'L') << 1 << qint64(100) << "0 on 常亮";
    QTest::newRow("a value no control here shows") << QChar(u'G') << 0 << qint64(100) << "0 on 常亮";
}

void ChannelPanelTest::report_showsWithoutSending()
{
    QFETCH(QChar, func);
    QFETCH(int, channel);
    QFETCH(qint64, value);
    QFETCH(QString, shown);
    report(func, channel, value);
    QCOMPARE(QStringLiteral("%1 %2 %3")
                 .arg(number()->text(), box()->isChecked() ? QStringLiteral("on") : QStringLiteral("off"),
                      mode()->currentText()),
             shown);
    QCOMPARE(QString::number(scale()->value()), number()->text());
    QVERIFY(sender.sent.isEmpty());
}

void ChannelPanelTest::repeatedReport_overwritesTheOperatorsUnsentChange()
{
    report(u'W', 0, 0);
    sender.open = false;
    box()->click(); // refused by the gate: the box stays unticked
    QVERIFY(!box()->isChecked());
    report(u'W', 0, 0); // the same value again: what the controller has wins
    QVERIFY(box()->isChecked());
    // The gate is still closed, so this click unticks the box without sending. The next one ticks
    // it again with the gate open, which leaves a single frame, 0000 for on.
    box()->click();
    sender.open = true;
    box()->click(); // an operator click after a shown value sends from the shown state
    QCOMPARE(sender.sent, QStringList{"SWA0000#"});
}

void ChannelPanelTest::closedPort_warnsOnceAndKeepsTheOperatorsChange()
{
    sender.open = false;
    box()->click();
    pick_mode(2);
    // One warning for each refused action: the click and the mode pick.
    QCOMPARE(sender.warnings, 2);
    QVERIFY(!box()->isChecked());
    QCOMPARE(mode()->currentText(), QStringLiteral("频闪"));
    QVERIFY(sender.sent.isEmpty());
}

QTEST_MAIN(ChannelPanelTest)
#include "channel_panel_test.moc"
