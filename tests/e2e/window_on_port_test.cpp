/*
 * Runs one operator session through the main window over a real serial port. The steps share one
 * window and one log, so each relies on what the step before it left. Replies arrive later than
 * the click that asks for them, so the log text is polled for up to three seconds.
 */
#include "console/app/frame_clock.h"
#include "console/app/light_controller_app.h"
#include "display_time.h"
#include "find_button.h"
#include "link/serial_comm.h"
#include "recording_dialogs.h"
#include "window_view.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using lc::console::LightControllerApp;

// The real window on a serial port of the system it runs on, with the controller simulator behind
// the port that LC_TEST_PORT names (COM7 under Wine): what an operator does first, from connecting
// to saving the log and disconnecting.
class WindowOnPortTest : public QObject
{
    Q_OBJECT

private slots:
    void connect_read_saveLog_disconnect();
};

void WindowOnPortTest::connect_read_saveLog_disconnect()
{
    const QString port = qEnvironmentVariable("LC_TEST_PORT");
    // A failed check returns from the test here, before the window is built.
    QVERIFY2(!port.isEmpty(), "LC_TEST_PORT names no port");
    RecordingDialogs dialogs;
    DisplayTime time;
    LightControllerApp app(std::make_unique<lc::link::SerialComm>(), dialogs, nullptr, time.now());
    show_with_ports(app);

    app.connect_port(port);
    // value(0) gives a default box for an empty list, so the message expression holds even when
    // nothing was shown.
    QVERIFY2(dialogs.boxes.isEmpty(), qPrintable(dialogs.boxes.value(0).text));
    QCOMPARE(status_text(app), QStringLiteral("已连接: %1 @ 115200").arg(port));
    QTRY_VERIFY_WITH_TIMEOUT(log_text(app).contains(QStringLiteral("[RX] Z0004\n")), 3000);

    find_button(&app, QStringLiteral("读取全部亮度"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(log_text(app).contains(QStringLiteral("[RX] LA0255B0255C0255D0255\n")), 3000);
    QVERIFY(log_text(app).contains(QStringLiteral("[TX] SLABCD#\n")));
    // The reply is already in the log, but the labels are compared only after time has passed on
    // the frame clock.
    time.pass(*app.findChild<lc::console::FrameClock *>());
    for (int channel = 1; channel <= 4; ++channel)
        QCOMPARE(find_named<QLabel>(&app, QStringLiteral("CH%1 亮度值").arg(channel))->text(),
                 QStringLiteral("255"));

    const QTemporaryDir dir;
    // The answer must be set before the click, since the file is opened straight after it.
    dialogs.save_answer = dir.filePath(QStringLiteral("通讯日志.txt"));
    find_button(&app, QStringLiteral("保存"))->click();
    QFile saved(dialogs.save_answer);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    QVERIFY2(text.contains(QStringLiteral("[TX] SLABCD#")) && text.contains(QStringLiteral("[RX] LA0255")),
             qPrintable(text));

    find_button(&app, QStringLiteral("断开"))->click();
    QCOMPARE(status_text(app), QStringLiteral("未连接"));
    QVERIFY(log_text(app).contains(QStringLiteral("[已断开连接]")));
    QVERIFY2(dialogs.boxes.isEmpty(), qPrintable(dialogs.boxes.value(0).text));
}

QTEST_MAIN(WindowOnPortTest)
#include "window_on_port_test.moc"
