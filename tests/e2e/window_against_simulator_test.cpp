#include "console/advanced_panel.h"
#include "console/channel_panel.h"
#include "console/command_bar.h"
#include "console/current_monitor_panel.h"
#include "console/light_controller_app.h"
#include "console/read_only_combo.h"
#include "find_button.h"
#include "link/serial_comm.h"
#include "recording_dialogs.h"
#include "simulated_controller.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <functional>

using namespace lc::console;

namespace {

constexpr int SEED = 20261216;
constexpr int REPLY_WAIT_MS = 5000;

// Frames the simulator receives from now on, until `count` have come or the wait is over.
QStringList wait_for_frames(SimulatedController &sim, qsizetype count)
{
    QStringList received;
    QDeadlineTimer deadline(REPLY_WAIT_MS);
    while (received.size() < count && !deadline.hasExpired()) {
        QTest::qWait(10);
        received += sim.new_frames();
    }
    return received;
}

QWidget *tab(LightControllerApp &app, int index)
{
    return app.adv->widget(index);
}

void pick(ReadOnlyCombo *combo, const QString &entry)
{
    const int index = combo->findText(entry);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void manual(LightControllerApp &app, const QString &cmd)
{
    app.command_bar()->entry_cmd->setText(cmd);
    QTest::keyClick(app.command_bar()->entry_cmd, Qt::Key_Return);
}

// One control of the window: what the operator does, the frames the controller must receive, and
// what the controls show once its replies are back. Each panel adds its rows here.
struct Row
{
    const char *name;
    std::function<void(LightControllerApp &)> act;
    QStringList frames;
    std::function<QString(LightControllerApp &)> shown = {};
    QString expected = {};
};

const std::vector<Row> &rows()
{
    static const std::vector<Row> table = {
        {"channel count",
         [](auto &app) { find_button(&app, QStringLiteral("读取通道数"))->click(); },
         {"SZ#"}},
        {"manual global mode fills selector",
         [](auto &app) { manual(app, QStringLiteral("ST0001#")); },
         {"ST0001#"},
         [](auto &app) { return app.command_bar()->var_gmode(); },
         QStringLiteral("触发")},
        {"global mode pick",
         [](auto &app) {
             app.command_bar()->combo_gmode->setCurrentIndex(2);
             emit app.command_bar()->combo_gmode->activated(2);
         },
         {"ST0002#"},
         [](auto &app) { return app.command_bar()->var_gmode(); },
         QStringLiteral("频闪")},
        {"mixed modes keep selector",
         [](auto &app) { manual(app, QStringLiteral("STA0000B0001C0002D0000#")); },
         {"STA0000B0001C0002D0000#"},
         [](auto &app) { return app.command_bar()->var_gmode(); },
         QStringLiteral("频闪")},
        {"read all modes",
         [](auto &app) { find_button(&app, QStringLiteral("读取全部模式"))->click(); },
         {"STABCD#"}},
        {"all off",
         [](auto &app) { find_button(&app, QStringLiteral("全部关闭"))->click(); },
         {"SWA0001B0001C0001D0001#"}},
        {"all on",
         [](auto &app) { find_button(&app, QStringLiteral("全部开启"))->click(); },
         {"SWA0000B0000C0000D0000#"}},
        {"all 128",
         [](auto &app) { find_button(&app, QStringLiteral("全部亮度128"))->click(); },
         {"SLA0128B0128C0128D0128#"}},
        {"all 255",
         [](auto &app) { find_button(&app, QStringLiteral("全部亮度255"))->click(); },
         {"SLA0255B0255C0255D0255#"}},
        {"all 0",
         [](auto &app) { find_button(&app, QStringLiteral("全部亮度0"))->click(); },
         {"SLA0000B0000C0000D0000#"}},
        {"read all brightness",
         [](auto &app) { find_button(&app, QStringLiteral("读取全部亮度"))->click(); },
         {"SLABCD#"},
         [](auto &app) { return app.ch_panels[3]->lbl_bri->text(); },
         QStringLiteral("0")},

        // Channel panels.
        {"ch1 set brightness",
         [](auto &app) {
             app.ch_panels[0]->var_bri->setValue(100);
             app.ch_panels[0]->btn_bri->click();
         },
         {"SLA0100#"},
         [](auto &app) { return app.ch_panels[0]->lbl_bri->text(); },
         QStringLiteral("100")},
        {"ch2 brightness from a typed frame",
         [](auto &app) { manual(app, QStringLiteral("SLB0200#")); },
         {"SLB0200#"},
         [](auto &app) { return QString::number(app.ch_panels[1]->var_bri->value()); },
         QStringLiteral("200")},
        {"ch3 brightness above range refused",
         [](auto &app) { manual(app, QStringLiteral("SLC0300#")); },
         {"SLC0300#"},
         [](auto &app) { return app.ch_panels[2]->lbl_bri->text(); },
         QStringLiteral("0")},
        {"ch3 switch off",
         [](auto &app) { app.ch_panels[2]->var_on->click(); },
         {"SWC0001#"},
         [](auto &app) { return QString::number(app.ch_panels[2]->var_on->isChecked()); },
         QStringLiteral("0")},
        {"ch3 switched on by a typed frame",
         [](auto &app) { manual(app, QStringLiteral("SWC0000#")); },
         {"SWC0000#"},
         [](auto &app) { return QString::number(app.ch_panels[2]->var_on->isChecked()); },
         QStringLiteral("1")},
        {"ch2 mode trigger",
         [](auto &app) { pick(app.ch_panels[1]->combo_mode, QStringLiteral("触发")); },
         {"STB0001#"},
         [](auto &app) { return app.ch_panels[1]->combo_mode->currentText(); },
         QStringLiteral("触发")},

        // Trigger tab.
        {"trigger set ch1 clamps debounce",
         [](auto &app) {
             app.adv->trig_widgets[0].debounce->setText(QStringLiteral(" 5000 "));
             app.adv->trig_widgets[0].delay->setText(QStringLiteral("20"));
             app.adv->trig_widgets[0].invert->setCurrentText(QStringLiteral("0001"));
             find_button(tab(app, 0), QStringLiteral("设置"), 0)->click();
         },
         {"SGA5000#", "SHA0020#", "SIA0001#"},
         [](auto &app) { return app.adv->trig_widgets[0].debounce->text(); },
         QStringLiteral("1000")},
        {"trigger read ch2",
         [](auto &app) { find_button(tab(app, 0), QStringLiteral("读取"), 1)->click(); },
         {"SGB#", "SHB#", "SIB#", "SJB#"},
         [](auto &app) { return app.adv->trig_widgets[1].level->text(); },
         QStringLiteral("0")},
        {"trigger read all",
         [](auto &app) { find_button(tab(app, 0), QStringLiteral("读取全部触发参数"))->click(); },
         {"SGABCD#", "SHABCD#", "SIABCD#", "SJABCD#"},
         [](auto &app) { return app.adv->trig_widgets[0].delay->text(); },
         QStringLiteral("20")},
        {"trigger read all levels",
         [](auto &app) { find_button(tab(app, 0), QStringLiteral("读取全部电平"))->click(); },
         {"SJABCD#"}},

        // IO tab.
        {"io set ch2",
         [](auto &app) {
             app.adv->io_widgets[1].invert->setCurrentText(QStringLiteral("0001"));
             app.adv->io_widgets[1].source->setCurrentText(QStringLiteral("timer"));
             find_button(tab(app, 1), QStringLiteral("设置"), 1)->click();
         },
         {"SKB0001#", "SMB0002#"},
         [](auto &app) { return app.adv->io_widgets[1].source->currentText(); },
         QStringLiteral("timer")},
        {"io read ch2",
         [](auto &app) { find_button(tab(app, 1), QStringLiteral("读取"), 1)->click(); },
         {"SKB#", "SMB#", "SNB#"},
         [](auto &app) { return app.adv->io_widgets[1].invert->currentText(); },
         QStringLiteral("0001")},

        // Timer tab: eight-digit values, and the 120 ms hold for values that could still grow.
        {"timer set ch1 clamps on-time",
         [](auto &app) {
             app.adv->timer_widgets[0].duration->setText(QStringLiteral("40000000"));
             app.adv->timer_widgets[0].delay->setText(QStringLiteral("600"));
             find_button(tab(app, 2), QStringLiteral("设置"), 0)->click();
         },
         {"SOA30000000#", "SPA0600#"},
         [](auto &app) { return app.adv->timer_widgets[0].duration->text(); },
         QStringLiteral("30000000")},
        {"timer read ch1",
         [](auto &app) {
             app.adv->timer_widgets[0].delay->setText(QStringLiteral("1"));
             find_button(tab(app, 2), QStringLiteral("读取"), 0)->click();
         },
         {"SOA#", "SPA#"},
         [](auto &app) { return app.adv->timer_widgets[0].delay->text(); },
         QStringLiteral("600")},

        // Burst tab.
        {"burst set ch2 clamps count",
         [](auto &app) {
             app.adv->burst_widgets[1].count->setText(QStringLiteral("0"));
             app.adv->burst_widgets[1].source->setCurrentText(QStringLiteral("software"));
             app.adv->burst_widgets[1].edge->setCurrentText(QStringLiteral("下降沿"));
             find_button(tab(app, 3), QStringLiteral("设置"), 1)->click();
         },
         {"SRB0000#", "SVB0000#", "SYB0001#"},
         [](auto &app) { return app.adv->burst_widgets[1].count->text(); },
         QStringLiteral("1")},
        {"burst soft trigger ch4",
         [](auto &app) { find_button(tab(app, 3), QStringLiteral("软触发"), 3)->click(); },
         {"SXD0001#"}},

        // Fan tab.
        {"fan off",
         [](auto &app) { app.adv->btn_fan_off->click(); },
         {"SF0000#"},
         [](auto &app) { return app.adv->lbl_fan->text(); },
         QStringLiteral("已停止")},
        {"fan on",
         [](auto &app) { app.adv->btn_fan_on->click(); },
         {"SF0001#"},
         [](auto &app) { return app.adv->lbl_fan->text(); },
         QStringLiteral("运行中")},
        {"fan read",
         [](auto &app) { app.adv->btn_fan_read->click(); },
         {"SF#"},
         [](auto &app) { return app.adv->lbl_fan->text(); },
         QStringLiteral("运行中")},

        // System tab.
        {"system channel count",
         [](auto &app) { find_button(tab(app, 5), QStringLiteral("读取通道数量 (SZ)"))->click(); },
         {"SZ#"}},
        {"system save",
         [](auto &app) { find_button(tab(app, 5), QStringLiteral("保存参数 (SU0000)"))->click(); },
         {"SU0000#"}},
        {"system read all debounce",
         [](auto &app) { find_button(tab(app, 5), QStringLiteral("读取全部去抖"))->click(); },
         {"SGABCD#"}},
        {"system read all delays",
         [](auto &app) { find_button(tab(app, 5), QStringLiteral("读取全部延时"))->click(); },
         {"SHABCD#"}},
        {"system read all io",
         [](auto &app) { find_button(tab(app, 5), QStringLiteral("读取全部IO"))->click(); },
         {"SNABCD#"}},
        {"system read all timers",
         [](auto &app) { find_button(tab(app, 5), QStringLiteral("读取全部定时"))->click(); },
         {"SPABCD#"}},
        {"system restore factory values",
         [](auto &app) { find_button(tab(app, 5), QStringLiteral("恢复默认 (SU0001)"))->click(); },
         {"SU0001#"}},
        {"system read all brightness after restore",
         [](auto &app) { find_button(tab(app, 5), QStringLiteral("读取全部亮度"))->click(); },
         {"SLABCD#"},
         [](auto &app) { return app.ch_panels[0]->lbl_bri->text(); },
         QStringLiteral("255")},

        // Current monitor: a channel at full brightness and switched on reads near the top of the range.
        {"current read ch1",
         [](auto &app) { app.monitor->cells[0].read_btn->click(); },
         {"SQA#"},
         [](auto &app) { return QString::number(app.monitor->current_mv[0].value_or(-1) > 3000); },
         QStringLiteral("1")},
        {"current read all",
         [](auto &app) { app.monitor->btn_all->click(); },
         {"SQABCD#"},
         [](auto &app) { return app.monitor->cells[3].mv->text().left(3); },
         QStringLiteral("采样 ")},
        {"current auto refresh sends without a TX line",
         [](auto &app) { app.monitor->var_auto->click(); },
         {"SQABCD#", "SQABCD#"},
         [](auto &app) {
             app.monitor->var_auto->click();
             return QString::number(app.log_text().count(QStringLiteral("[TX] SQABCD#")));
         },
         QStringLiteral("1")},
    };
    return table;
}

} // namespace

// The real window, offscreen, against the controller simulator cutting its replies into random
// pieces with noise between them: each control sends its frames, and the replies fill the controls.
class WindowAgainstSimulatorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyControl_data();
    void everyControl();
    void simulatorKilled_windowKeepsConnectionUntilDisconnect();
    void cleanupTestCase();

private:
    std::unique_ptr<SimulatedController> sim;
    RecordingDialogs dialogs;
    std::unique_ptr<LightControllerApp> app;
};

void WindowAgainstSimulatorTest::initTestCase()
{
    qInfo("simulator seed %d", SEED);
    sim = std::make_unique<SimulatedController>(QStringList{QStringLiteral("--chunks"),
                                                            QStringLiteral("random"),
                                                            QStringLiteral("--noise"), QStringLiteral("0.2")},
                                                SEED);
    QVERIFY(sim->started());
    qputenv("LIGHT_CONTROLLER_EXTRA_PORTS", sim->port().toLocal8Bit());
    app = std::make_unique<LightControllerApp>(std::make_unique<lc::link::SerialComm>(), &dialogs);
    app->show();
    app->combo_port->show_text(sim->port());
    app->btn_conn->click();
    QVERIFY2(dialogs.boxes.isEmpty(), qPrintable(dialogs.boxes.value(0).text));
    QCOMPARE(wait_for_frames(*sim, 1), QStringList{QStringLiteral("SZ#")});
}

void WindowAgainstSimulatorTest::everyControl_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(rows().size()); ++i)
        QTest::newRow(rows()[i].name) << i;
}

void WindowAgainstSimulatorTest::everyControl()
{
    QFETCH(int, index);
    const Row &row = rows()[index];
    const QString seed = QStringLiteral(" (simulator seed %1)").arg(SEED);
    sim->new_frames();
    row.act(*app);
    const QStringList received = wait_for_frames(*sim, row.frames.size());
    QVERIFY2(received == row.frames, qPrintable(received.join(QLatin1Char(' ')) + seed));
    if (row.shown)
        QTRY_VERIFY2_WITH_TIMEOUT(row.shown(*app) == row.expected, qPrintable(row.shown(*app) + seed),
                                  REPLY_WAIT_MS);
    QVERIFY(dialogs.boxes.isEmpty());
}

void WindowAgainstSimulatorTest::simulatorKilled_windowKeepsConnectionUntilDisconnect()
{
    sim.reset(); // the device goes away mid-session
    QTest::qWait(200);
    QCOMPARE(app->btn_conn->text(), QStringLiteral("断开"));
    app->btn_conn->click();
    QCOMPARE(app->btn_conn->text(), QStringLiteral("连接"));
    QVERIFY(dialogs.boxes.isEmpty());

    sim = std::make_unique<SimulatedController>(QStringList{}, SEED + 1);
    QVERIFY(sim->started());
    app->combo_port->show_text(sim->port());
    app->btn_conn->click();
    QCOMPARE(wait_for_frames(*sim, 1), QStringList{QStringLiteral("SZ#")});
}

void WindowAgainstSimulatorTest::cleanupTestCase()
{
    app.reset();
    qunsetenv("LIGHT_CONTROLLER_EXTRA_PORTS");
}

QTEST_MAIN(WindowAgainstSimulatorTest)
#include "window_against_simulator_test.moc"
