#include "console/command_bar.h"
#include "console/light_controller_app.h"
#include "console/read_only_combo.h"
#include "link/serial_comm.h"
#include "recording_dialogs.h"
#include "simulated_controller.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace lc::console;

namespace {

constexpr int SEED = 20261216;
constexpr int REPLY_WAIT_MS = 5000;

QPushButton *button_in(QWidget *area, const QString &text)
{
    const auto buttons = area->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->text() == text)
            return b;
    }
    qFatal("no button %s", qPrintable(text));
}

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
        {"channel count", [](auto &app) { button_in(&app, QStringLiteral("读取通道数"))->click(); }, {"SZ#"}},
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
         [](auto &app) { button_in(&app, QStringLiteral("读取全部模式"))->click(); },
         {"STABCD#"}},
        {"all off",
         [](auto &app) { button_in(&app, QStringLiteral("全部关闭"))->click(); },
         {"SWA0001B0001C0001D0001#"}},
        {"all on",
         [](auto &app) { button_in(&app, QStringLiteral("全部开启"))->click(); },
         {"SWA0000B0000C0000D0000#"}},
        {"all 128",
         [](auto &app) { button_in(&app, QStringLiteral("全部亮度128"))->click(); },
         {"SLA0128B0128C0128D0128#"}},
        {"all 255",
         [](auto &app) { button_in(&app, QStringLiteral("全部亮度255"))->click(); },
         {"SLA0255B0255C0255D0255#"}},
        {"all 0",
         [](auto &app) { button_in(&app, QStringLiteral("全部亮度0"))->click(); },
         {"SLA0000B0000C0000D0000#"}},
        {"read all brightness",
         [](auto &app) { button_in(&app, QStringLiteral("读取全部亮度"))->click(); },
         {"SLABCD#"}},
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

QTEST_MAIN(WindowAgainstSimulatorTest)
#include "window_against_simulator_test.moc"
