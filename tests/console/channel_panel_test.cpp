#include "panel_window.h"

#include <QTest>
#include <QWheelEvent>

using lc::console::ChannelPanel;

// The channel panels in the real window: what each control sends, and that shown values never send.
class ChannelPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void switch_sendsOffThenOn();
    void scale_showsWithoutSending_andSetBrightnessSendsItsValue_data();
    void scale_showsWithoutSending_andSetBrightnessSendsItsValue();
    void modePick_sendsItsCode();
    void shownSwitch_thenOperatorClick_sendsFromShownState();
    void wheelOverScale_leavesItsValue();
    void closedPort_warnsOnceAndKeepsTheOperatorsChange();

private:
    void pick_mode(ChannelPanel *panel, int index);

    std::unique_ptr<PanelWindow> w;
};

void ChannelPanelTest::init()
{
    w = std::make_unique<PanelWindow>();
}

void ChannelPanelTest::cleanup()
{
    w.reset();
}

void ChannelPanelTest::pick_mode(ChannelPanel *panel, int index)
{
    panel->combo_mode->setCurrentIndex(index);
    emit panel->combo_mode->activated(index); // what the operator's pick adds to the index change
}

void ChannelPanelTest::switch_sendsOffThenOn()
{
    w->connect();
    QCheckBox *box = w->panel(2)->var_on;
    box->click();
    QVERIFY(!box->isChecked());
    box->click();
    QCOMPARE(w->link->sent, (QStringList{"SWC0001#", "SWC0000#"}));
    QCOMPARE(w->app->log_text(), QStringLiteral("[TX] SWC0001#\n[TX] SWC0000#\n"));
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
    w->connect();
    ChannelPanel *panel = w->panel(0);
    panel->var_bri->setValue(1);
    panel->var_bri->setValue(position); // as a drag does
    QCOMPARE(panel->lbl_bri->text(), QString::number(position));
    QVERIFY(w->link->sent.isEmpty());

    panel->btn_bri->click();
    QCOMPARE(w->link->sent, QStringList{frame});
}

void ChannelPanelTest::modePick_sendsItsCode()
{
    w->connect();
    pick_mode(w->panel(1), 1);
    pick_mode(w->panel(0), 2);
    QCOMPARE(w->link->sent, (QStringList{"STB0001#", "STA0002#"}));
}

void ChannelPanelTest::shownSwitch_thenOperatorClick_sendsFromShownState()
{
    w->connect();
    w->deliver({QStringLiteral("WA0001")});
    QVERIFY(!w->panel(0)->var_on->isChecked());
    QVERIFY(w->link->sent.isEmpty());
    w->panel(0)->var_on->click();
    QCOMPARE(w->link->sent, QStringList{"SWA0000#"});
}

void ChannelPanelTest::wheelOverScale_leavesItsValue()
{
    QSlider *scale = w->panel(0)->var_bri;
    scale->setValue(100);
    const QPointF at(scale->width() / 2.0, scale->height() / 2.0);
    QWheelEvent turn(at, scale->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(scale, &turn);
    QCOMPARE(scale->value(), 100);
}

void ChannelPanelTest::closedPort_warnsOnceAndKeepsTheOperatorsChange()
{
    ChannelPanel *panel = w->panel(0);
    panel->var_on->click();
    pick_mode(panel, 2);
    QCOMPARE(w->dialogs.boxes.size(), 2);
    QCOMPARE(w->dialogs.boxes[0].text, QStringLiteral("请先连接串口"));
    QVERIFY(!panel->var_on->isChecked());
    QCOMPARE(panel->combo_mode->currentText(), QStringLiteral("频闪"));
    QVERIFY(w->link->sent.isEmpty());
}

QTEST_MAIN(ChannelPanelTest)
#include "channel_panel_test.moc"
