#include "panel_window.h"

#include <QTest>

using lc::console::CurrentMonitorPanel;

// The current monitor in the real window: conversion by the operator's factor, the manual reads,
// and the automatic refresh that writes to the link directly.
class CurrentMonitorPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reading_showsMilliampsByFactor_data();
    void reading_showsMilliampsByFactor();
    void recompute_redrawsOnlyChannelsWithReadings();
    void readButtons_sendThroughSendCmd();
    void autoRefresh_withoutPort_untickItselfSilently();
    void autoRefresh_sendsEverySecondWithoutTxLines();
    void autoRefresh_retick_leavesOnePendingStep();
    void disconnect_stopsAutoRefresh();
    void autoRefresh_failingWrite_endsTheCycleWithoutABox();

private:
    CurrentMonitorPanel *monitor() const { return w->monitor(); }
    void tick_box() const { monitor()->var_auto->click(); }
    // What the event loop does when the pending step is due: the single-shot timer goes idle, then
    // its timeout runs.
    void step_due() const
    {
        QTimer &job = monitor()->_auto_job;
        QVERIFY(job.isActive());
        job.stop();
        QMetaObject::invokeMethod(&job, "timeout");
    }

    std::unique_ptr<PanelWindow> w;
};

void CurrentMonitorPanelTest::init()
{
    w = std::make_unique<PanelWindow>();
}

void CurrentMonitorPanelTest::cleanup()
{
    w.reset();
}

void CurrentMonitorPanelTest::reading_showsMilliampsByFactor_data()
{
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("sample");

    // clang-format off
    QTest::newRow("factor 1") << "1.000" << "QA0123" << "123.0 mA #2196F3" << "采样 123 mV";
    QTest::newRow("zero reading grey") << "1.000" << "QA0000" << "0.0 mA #9E9E9E" << "采样 0 mV";
    QTest::newRow("half") << "0.5" << "QA0123" << "61.5 mA #2196F3" << "采样 123 mV";
    QTest::newRow("blanks around") << " 2 " << "QA0010" << "20.0 mA #2196F3" << "采样 10 mV";
    QTest::newRow("exponent") << "1e-1" << "QA0123" << "12.3 mA #2196F3" << "采样 123 mV";
    QTest::newRow("colour follows the reading") << "0" << "QA0005" << "0.0 mA #2196F3" << "采样 5 mV";
    QTest::newRow("letters") << "abc" << "QA0123" << "系数无效 #F44336" << "采样 123 mV";
    QTest::newRow("empty") << "" << "QA3300" << "系数无效 #F44336" << "采样 3300 mV";
    // clang-format on
}

void CurrentMonitorPanelTest::reading_showsMilliampsByFactor()
{
    QFETCH(QString, factor);
    QFETCH(QString, reply);
    QFETCH(QString, current);
    QFETCH(QString, sample);
    monitor()->var_k->setText(factor);
    w->deliver({reply});
    QCOMPARE(PanelWindow::coloured(monitor()->cells[0].ma), current);
    QCOMPARE(monitor()->cells[0].mv->text(), sample);
}

void CurrentMonitorPanelTest::recompute_redrawsOnlyChannelsWithReadings()
{
    const auto initial = w->snapshot();
    monitor()->btn_recompute->click();
    QCOMPARE(w->changes_since(initial), QStringList{});

    w->deliver({QStringLiteral("QB0100D0200")});
    const auto read = w->snapshot();
    monitor()->var_k->setText(QStringLiteral("2"));
    QCOMPARE(w->changes_since(read), QStringList{}); // the factor alone recomputes nothing
    monitor()->btn_recompute->click();
    QCOMPARE(w->changes_since(read),
             (QStringList{"CH2 current=200.0 mA #2196F3", "CH4 current=400.0 mA #2196F3"}));

    monitor()->var_k->setText(QStringLiteral("x"));
    monitor()->btn_recompute->click();
    QCOMPARE(w->changes_since(read),
             (QStringList{"CH2 current=系数无效 #F44336", "CH4 current=系数无效 #F44336"}));
    monitor()->var_k->setText(QStringLiteral("1.000"));
    monitor()->btn_recompute->click();
    QCOMPARE(w->changes_since(read), QStringList{});
}

void CurrentMonitorPanelTest::readButtons_sendThroughSendCmd()
{
    w->connect();
    monitor()->cells[2].read_btn->click();
    monitor()->btn_all->click();
    QCOMPARE(w->link->sent, (QStringList{"SQC#", "SQABCD#"}));
    QCOMPARE(w->app->log_text(), QStringLiteral("[TX] SQC#\n[TX] SQABCD#\n"));
}

void CurrentMonitorPanelTest::autoRefresh_withoutPort_untickItselfSilently()
{
    tick_box();
    QVERIFY(!monitor()->var_auto->isChecked());
    QVERIFY(!monitor()->_auto_job.isActive());
    QVERIFY(w->link->sent.isEmpty());
    QVERIFY(w->dialogs.boxes.isEmpty());
}

void CurrentMonitorPanelTest::autoRefresh_sendsEverySecondWithoutTxLines()
{
    w->connect();
    tick_box();
    QCOMPARE(w->link->sent, QStringList{"SQABCD#"});
    QVERIFY(monitor()->_auto_job.isActive());
    QCOMPARE(monitor()->_auto_job.interval(), CurrentMonitorPanel::AUTO_MS);

    step_due();
    QCOMPARE(w->link->sent, (QStringList{"SQABCD#", "SQABCD#"}));
    QVERIFY(monitor()->_auto_job.isActive());

    w->deliver({QStringLiteral("QA0123B0456C0789D3300")});
    QCOMPARE(w->app->log_text(), QStringLiteral("[RX] QA0123B0456C0789D3300\n"));
    QCOMPARE(monitor()->cells[3].mv->text(), QStringLiteral("采样 3300 mV"));
}

void CurrentMonitorPanelTest::autoRefresh_retick_leavesOnePendingStep()
{
    w->connect();
    tick_box();
    tick_box();
    QVERIFY(!monitor()->_auto_job.isActive());
    tick_box();
    QCOMPARE(w->link->sent, (QStringList{"SQABCD#", "SQABCD#"}));
    QVERIFY(monitor()->_auto_job.isActive());
}

void CurrentMonitorPanelTest::disconnect_stopsAutoRefresh()
{
    w->connect();
    tick_box();
    w->app->btn_conn->click();
    QVERIFY(!monitor()->var_auto->isChecked());
    QVERIFY(!monitor()->_auto_job.isActive());
    QCOMPARE(w->link->sent, QStringList{"SQABCD#"});
}

void CurrentMonitorPanelTest::autoRefresh_failingWrite_endsTheCycleWithoutABox()
{
    w->connect();
    tick_box();
    w->link->fail_writes = true;
    QVERIFY_THROWS_EXCEPTION(lc::link::SendError, step_due());
    QVERIFY(!monitor()->_auto_job.isActive());
    QVERIFY(monitor()->var_auto->isChecked());
    QVERIFY(w->dialogs.boxes.isEmpty());

    w->link->fail_writes = false;
    tick_box();
    tick_box();
    QVERIFY(monitor()->_auto_job.isActive());
}

QTEST_MAIN(CurrentMonitorPanelTest)
#include "current_monitor_panel_test.moc"
