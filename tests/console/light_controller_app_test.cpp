/*
 * Drives the whole main window as an operator would and checks what reaches the link, the log, the
 * message boxes, the layout and the accessibility tree. Before each test, init() builds a fresh
 * LightControllerApp around a RecordingLink and a RecordingDialogs; the tests then click, type or
 * deliver replies and read back what those two recorded. Connecting itself sends a command and
 * writes log lines, so tests that count frames or lines clear them first. Results that arrive
 * through the event loop are awaited with the QTRY macros, the rest are compared at once.
 */
#include "console/app/controller_session.h"
#include "console/app/light_controller_app.h"
#include "console/log/log_pane.h"
#include "console/log/traffic_log.h"
#include "console/look/wheel_scroller.h"
#include "console/panels/advanced_panel.h"
#include "console/trend/current_trend_chart.h"
#include "current_trend_probe.h"
#include "find_button.h"
#include "recording_dialogs.h"
#include "recording_link.h"
#include "stderr_capture.h"
#include "window_view.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace lc::console;

// The window offscreen, with a recording link in place of the port and recorded boxes.
class LightControllerAppTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connect_logsAndReadsChannelCount();
    void disconnect_restoresClosedState();
    void connectWithoutPort_warns();
    void connectFails_showsErrorAndStaysClosed();
    void sendWhileClosed_warnsOncePerCommand();
    void sendNonAscii_reportsFailureAndWritesNothing();
    void received_logsTrimmedPiecesInOrder();
    void refreshPorts_selectsFirstAndKeepsShownNameWhenEmpty();
    void portWithDeviceName_listedWithIt_openedByName();
    void portsListedAfterFirstPaint_keepThePortOpenedAtStart();
    void extraPorts_areAppended();
    void saveLog_data();
    void saveLog();
    void clearLog_emptiesLog();
    void quickButtons_sendTheirFrames_data();
    void quickButtons_sendTheirFrames();
    void globalMode_sendsOnPickOnlyAndKeepsPick();
    void manualCommand_sendsTrimmedTextAsTyped();
    void wheelSteps_data();
    void wheelSteps();
    void wheelOverAnyWidget_scrollsContent();
    void wheelOverLogAndScale_scrollsTheLogAndLeavesTheValue();
    void advancedAndLogHalves_stayEqual();
    void defaultSize_showsEverythingWithoutScrolling();
    void trendAtDefaultSize_leavesNotebookAndLogInView();
    void controls_carryTheirOwnAccessibleNames();
    void readOutsAndFrames_tellWhatTheyAreAndWhatTheyShow();
    void selectors_sayWhatTheySetAndForWhichChannel();
    void statusBar_isOneAndHoldsTheStatusAndTheNotices();

private:
    QPushButton *button(const QString &text) const;
    QComboBox *combo(const QString &name) const { return find_named<QComboBox>(app.get(), name); }
    QLineEdit *entry(const QString &name) const { return find_named<QLineEdit>(app.get(), name); }
    QGroupBox *frame(const QString &title) const;
    void connect_window();
    // The notebook builds a page when it is first opened.
    void open_every_page();

    // Not owned: the window holds the link, so this pointer is good only from init() until
    // cleanup() destroys the window.
    RecordingLink *link = nullptr;
    // Declared before the window so that it is destroyed after it, as members go in reverse order.
    RecordingDialogs dialogs;
    std::unique_ptr<LightControllerApp> app;
};

// Qt Test calls this before every test function and again before each data row, so no row sees
// what another left in the window.
void LightControllerAppTest::init()
{
    auto fake = std::make_unique<RecordingLink>();
    fake->ports = {QStringLiteral("COM3"), QStringLiteral("COM4")};
    // The pointer has to be taken before the move below, which leaves the unique_ptr empty.
    link = fake.get();
    // One test object serves all tests, so boxes recorded by the previous one would otherwise be
    // counted in the next.
    dialogs = RecordingDialogs{};
    app = std::make_unique<LightControllerApp>(std::move(fake), dialogs);
    show_with_ports(*app);
}

// Runs after a failed test as well, which is why the environment variable is cleared here and not
// at the end of the test that sets it.
void LightControllerAppTest::cleanup()
{
    app.reset();
    qunsetenv("LIGHT_CONTROLLER_EXTRA_PORTS");
}

QPushButton *LightControllerAppTest::button(const QString &text) const
{
    return find_button(app.get(), text);
}

// Compares the title exactly and ends the whole run when no frame has it, so callers use the
// result without a null check.
QGroupBox *LightControllerAppTest::frame(const QString &title) const
{
    const auto frames = app->findChildren<QGroupBox *>();
    for (QGroupBox *frame : frames) {
        if (frame->title() == title)
            return frame;
    }
    qFatal("no frame \"%s\"", qPrintable(title));
}

// Needs a closed window: once the link is open the same button reads 断开 and is no longer found
// under this text. The port and baud rate are whatever the selectors show at that moment.
void LightControllerAppTest::connect_window()
{
    button(QStringLiteral("连接"))->click();
    QVERIFY(link->open);
}

// Tests that search for widgets in the notebook call this first, as findChildren sees only what
// has been built. The last page stays the current one.
void LightControllerAppTest::open_every_page()
{
    auto *notebook = app->findChild<AdvancedPanel *>();
    for (int page = 0; page < notebook->count(); ++page)
        notebook->setCurrentIndex(page);
}

void LightControllerAppTest::connect_logsAndReadsChannelCount()
{
    // The baud rate is changed before connecting so that the value recorded by the link must come
    // from the selector and not from a default.
    combo(QStringLiteral("波特率"))->setCurrentText(QStringLiteral("9600"));
    connect_window();
    QCOMPARE(link->connects, QStringList{QStringLiteral("COM3@9600")});
    // Nobody asked for this frame: opening the port sends the channel count query by itself, and
    // nothing else.
    QCOMPARE(link->sent, QStringList{QStringLiteral("SZ#")});
    // The whole log is compared, which also fixes the order: the success line comes before the
    // first frame.
    QCOMPARE(log_text(*app), QStringLiteral("[连接成功] COM3 @ 9600bps\n[TX] SZ#\n"));
    QVERIFY(button(QStringLiteral("断开")));
    QCOMPARE(status_text(*app), QStringLiteral("已连接: COM3 @ 9600"));
    QVERIFY(dialogs.boxes.isEmpty());
}

void LightControllerAppTest::disconnect_restoresClosedState()
{
    connect_window();
    button(QStringLiteral("断开"))->click();
    QVERIFY(!link->open);
    QVERIFY(button(QStringLiteral("连接")));
    QCOMPARE(status_text(*app), QStringLiteral("未连接"));
    QVERIFY(log_text(*app).endsWith(QStringLiteral("[已断开连接]\n")));
}

void LightControllerAppTest::connectWithoutPort_warns()
{
    link->ports.clear();
    // The field has to be emptied before the refresh, because a refresh that finds no ports keeps
    // the name shown. With COM3 still in the field the click would connect instead of warning.
    combo(QStringLiteral("串口"))->setEditText(QString());
    button(QStringLiteral("刷新"))->click();
    button(QStringLiteral("连接"))->click();
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes[0].title, QStringLiteral("警告"));
    QCOMPARE(dialogs.boxes[0].text, QStringLiteral("请选择串口"));
    QVERIFY(link->connects.isEmpty());
}

void LightControllerAppTest::connectFails_showsErrorAndStaysClosed()
{
    // The markup in the message shows that the text reaches both the box and the log unchanged,
    // tags included.
    link->connect_error = QStringLiteral("Permission denied <b>x</b>");
    button(QStringLiteral("连接"))->click();
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes[0].kind, QStringLiteral("error"));
    QCOMPARE(dialogs.boxes[0].title, QStringLiteral("错误"));
    QCOMPARE(dialogs.boxes[0].text, QStringLiteral("连接失败:\nPermission denied <b>x</b>"));
    QCOMPARE(log_text(*app), QStringLiteral("[连接失败] Permission denied <b>x</b>\n"));
    QVERIFY(button(QStringLiteral("连接")));
    QCOMPARE(status_text(*app), QStringLiteral("未连接"));

    // A failed attempt must not block the next one: with the error gone, the same window connects.
    link->connect_error.clear();
    connect_window();
}

// One command goes straight to the session and one through a button. Each must raise exactly one
// box, two in all, and neither may leave a frame on the link or a line in the log.
void LightControllerAppTest::sendWhileClosed_warnsOncePerCommand()
{
    session_of(*app).send_cmd(QStringLiteral("SLABCD#"));
    button(QStringLiteral("全部开启"))->click();
    QCOMPARE(dialogs.boxes.size(), 2);
    QCOMPARE(dialogs.boxes[1].text, QStringLiteral("请先连接串口"));
    QVERIFY(link->sent.isEmpty());
    QCOMPARE(log_text(*app), QString());
}

void LightControllerAppTest::sendNonAscii_reportsFailureAndWritesNothing()
{
    connect_window();
    // Taken after connecting, so the comparison below covers only what the failed command might
    // add.
    const QString before = log_text(*app);
    entry(QStringLiteral("手动命令"))->setText(QStringLiteral("SLA中#"));
    // Capturing starts just before the key press, so the text checked below belongs to this
    // command.
    StderrCapture err;
    QTest::keyClick(entry(QStringLiteral("手动命令")), Qt::Key_Return);
    // The handler ends at the failed write: reported, no TX line, nothing on the wire, no box.
    QVERIFY2(err.text().contains(QStringLiteral("Failure in an event handler; the window goes on.")),
             qPrintable(err.text()));
    QVERIFY(err.text().contains(QStringLiteral("outside ASCII")));
    QCOMPARE(log_text(*app), before);
    QCOMPARE(link->sent, QStringList{QStringLiteral("SZ#")});
    QVERIFY(dialogs.boxes.isEmpty());
    // The rejected text stays in the entry, where the operator can correct it.
    QCOMPARE(entry(QStringLiteral("手动命令"))->text(), QStringLiteral("SLA中#"));
}

void LightControllerAppTest::received_logsTrimmedPiecesInOrder()
{
    connect_window();
    // Connecting has already logged two lines; without this the expected text would have to begin
    // with them.
    button(QStringLiteral("清空"))->click();
    // Each piece becomes one log line with its line end trimmed: "00B0080\r\n" turns into "[RX]
    // 00B0080", and a bare "\r\n" still gives a line with nothing after the tag. The last piece is
    // the UTF-8 form of U+FFFD, which must not be trimmed away.
    for (const char *piece : {"LA01", "\r\n", "00B0080\r\n", "\xef\xbf\xbd"})
        link->deliver(QString::fromUtf8(piece));
    QTRY_COMPARE(log_text(*app), QStringLiteral("[RX] LA01\n[RX] \n[RX] 00B0080\n[RX] \uFFFD\n"));
}

void LightControllerAppTest::refreshPorts_selectsFirstAndKeepsShownNameWhenEmpty()
{
    QComboBox *ports = combo(QStringLiteral("串口"));
    // Moves off the first port, so that finding COM3 afterwards proves the refresh selected it.
    ports->setCurrentIndex(1);
    button(QStringLiteral("刷新"))->click();
    QCOMPARE(ports->currentText(), QStringLiteral("COM3"));

    link->ports.clear();
    button(QStringLiteral("刷新"))->click();
    // The list is empty while the text remains, so what the field shows and what the list holds
    // are separate things here.
    QCOMPARE(ports->count(), 0);
    QCOMPARE(ports->currentText(), QStringLiteral("COM3"));
    // The attempt is made to fail, yet the link still records it, which is enough to see that the
    // name left in the field is the one used.
    link->connect_error = QStringLiteral("gone");
    button(QStringLiteral("连接"))->click();
    QCOMPARE(link->connects, QStringList{QStringLiteral("COM3@115200")});
}

void LightControllerAppTest::portWithDeviceName_listedWithIt_openedByName()
{
    link->descriptions.insert(QStringLiteral("COM4"), QStringLiteral("USB Serial Device"));
    button(QStringLiteral("刷新"))->click();
    QComboBox *ports = combo(QStringLiteral("串口"));
    QCOMPARE(ports->itemText(0), QStringLiteral("COM3"));
    // The description is for reading only. Connecting, the status text and the log of attempts all
    // work with the bare name COM4, so the item text must not be passed on as the port.
    QCOMPARE(ports->itemText(1), QStringLiteral("COM4 — USB Serial Device"));
    ports->setCurrentIndex(1);
    button(QStringLiteral("连接"))->click();
    QCOMPARE(link->connects, QStringList{QStringLiteral("COM4@115200")});
    QCOMPARE(status_text(*app), QStringLiteral("已连接: COM4 @ 115200"));
    button(QStringLiteral("断开"))->click();

    // The list empties: the port stays for the next connect, by its name.
    link->ports.clear();
    button(QStringLiteral("刷新"))->click();
    QCOMPARE(ports->currentText(), QStringLiteral("COM4"));
}

// The port list comes once the window is painted; a port opened before it stays the one shown.
void LightControllerAppTest::portsListedAfterFirstPaint_keepThePortOpenedAtStart()
{
    // A second window is needed because the one from init() has already been painted and has its
    // ports listed.
    auto fake = std::make_unique<RecordingLink>();
    fake->ports = {QStringLiteral("COM3"), QStringLiteral("COM4")};
    RecordingLink *started = fake.get();
    LightControllerApp window(std::move(fake), dialogs);
    QComboBox *ports = find_named<QComboBox>(&window, QStringLiteral("串口"));
    // Connects before the window is shown, while the selector has no entries to match the name
    // against.
    window.connect_port(QStringLiteral("COM4"));
    QCOMPARE(ports->count(), 0);
    show_with_ports(window);
    QCOMPARE(ports->count(), 2);
    // Filling the list would by itself favour the first entry, COM3; the port in use has to win
    // over that.
    QCOMPARE(ports->currentText(), QStringLiteral("COM4"));
    QCOMPARE(started->connects, QStringList{QStringLiteral("COM4@115200")});
}

void LightControllerAppTest::extraPorts_areAppended()
{
    const QString separator = QDir::listSeparator();
    // The variable holds a list joined with the platform's path separator, a colon on Unix, giving
    // "/dev/pts/7:/tmp/ttyV0". It is set after the window was built, so the refresh has to read it
    // anew.
    qputenv("LIGHT_CONTROLLER_EXTRA_PORTS", QStringLiteral("/dev/pts/7%1/tmp/ttyV0").arg(separator).toUtf8());
    button(QStringLiteral("刷新"))->click();
    QComboBox *ports = combo(QStringLiteral("串口"));
    // Two ports from the link and two from the variable; the link's own come first.
    QCOMPARE(ports->count(), 4);
    QCOMPARE(ports->itemText(2), QStringLiteral("/dev/pts/7"));
    QCOMPARE(ports->itemText(3), QStringLiteral("/tmp/ttyV0"));
}

void LightControllerAppTest::saveLog_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("answer"); // "" cancels, "ok" a writable path, "bad" an unwritable one
    QTest::addColumn<QString>("box");    // expected box kind, or "" for none
    QTest::addColumn<bool>("saved");
    QTest::newRow("empty log") << QString() << "ok"
                               << "information" << false;
    // Spaces and line ends alone count as an empty log, so the information box appears and no file
    // is written.
    QTest::newRow("only blank lines") << "\n  \n\n"
                                      << "ok"
                                      << "information" << false;
    QTest::newRow("cancel") << "[TX] SZ#\n"
                            << ""
                            << "" << false;
    QTest::newRow("success") << "[TX] SZ#\n[RX] Z0004\n"
                             << "ok"
                             << "" << true;
    QTest::newRow("unwritable") << "[TX] SZ#\n"
                                << "bad"
                                << "error" << false;
}

void LightControllerAppTest::saveLog()
{
    QFETCH(QString, log);
    QFETCH(QString, answer);
    QFETCH(QString, box);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("日志 1.txt"));
    // The parent directories do not exist, so opening this file for writing fails whatever rights
    // the test runs with.
    const QString bad = dir.filePath(QStringLiteral("missing/dir/x.txt"));
    // The answer is set before the click because the save dialog is asked while the click is being
    // handled. A null string plays the cancelled dialog.
    dialogs.save_answer = answer == QLatin1String("ok")    ? good
                          : answer == QLatin1String("bad") ? bad
                                                           : QString();
    // Puts the row's text into the log directly, so no connection is needed and no other lines get
    // in.
    app->findChild<LogPane *>()->_log(log);

    button(QStringLiteral("保存"))->click();

    QCOMPARE(dialogs.boxes.isEmpty() ? QString() : dialogs.boxes[0].kind, box);
    if (box == QLatin1String("information"))
        QCOMPARE(dialogs.boxes[0].text, QStringLiteral("日志为空, 没有可保存的内容"));
    if (box == QLatin1String("error")) {
        QCOMPARE(dialogs.boxes[0].title, QStringLiteral("保存失败"));
        QVERIFY(dialogs.boxes[0].text.startsWith(QStringLiteral("无法写入文件:\n")));
    }
    // Checked in every row: a cancelled, refused or failed save must not leave a file at the good
    // path either.
    QCOMPARE(QFile::exists(good), saved);
    if (saved) {
        // A saved log is a text file in the system's own line ends, so that Notepad shows its lines.
        QString lines = log.trimmed();
#ifdef Q_OS_WIN
        lines.replace(u'\n', QStringLiteral("\r\n"));
#endif
        QFile file(good);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte in UTF-8. The trimming means the file ends after "Z0004" with no
        // final line end.
        QCOMPARE(file.readAll(), lines.toUtf8());
        // The note about the save is added to the log after the file is written, which is why the
        // file above does not contain it.
        QVERIFY(log_text(*app).endsWith(QStringLiteral("[日志已保存] ") + good + QLatin1Char('\n')));
        // The request holds the dialog title and then the proposed file name. value() gives an
        // empty result when nothing was recorded, so a missing request shows up as a failed
        // comparison and not as an index out of range.
        const QStringList request = dialogs.save_requests.value(0);
        QCOMPARE(request.value(0), QStringLiteral("保存通讯日志"));
        // Only the shape of the name is checked, eight digits, an underscore and six digits, since
        // the digits differ from run to run.
        QVERIFY(QRegularExpression(QStringLiteral("^light_log_\\d{8}_\\d{6}\\.txt$"))
                    .match(request.value(1))
                    .hasMatch());
    }
}

void LightControllerAppTest::clearLog_emptiesLog()
{
    // Connecting puts lines into the log, so there is something to clear.
    connect_window();
    button(QStringLiteral("清空"))->click();
    QCOMPARE(log_text(*app), QString());
}

void LightControllerAppTest::quickButtons_sendTheirFrames_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("frame");
    // In the switch frames 0000 goes with on and 0001 with off, which is easily taken the wrong
    // way round.
    QTest::newRow("all on") << "全部开启"
                            << "SWA0000B0000C0000D0000#";
    QTest::newRow("all off") << "全部关闭"
                             << "SWA0001B0001C0001D0001#";
    // Values are padded to four digits, 128 becoming 0128, and repeated for each of the channels A
    // to D.
    QTest::newRow("all 128") << "全部亮度128"
                             << "SLA0128B0128C0128D0128#";
    QTest::newRow("all 255") << "全部亮度255"
                             << "SLA0255B0255C0255D0255#";
    QTest::newRow("all 0") << "全部亮度0"
                           << "SLA0000B0000C0000D0000#";
    QTest::newRow("read brightness") << "读取全部亮度"
                                     << "SLABCD#";
    QTest::newRow("read modes") << "读取全部模式"
                                << "STABCD#";
    QTest::newRow("read channel count") << "读取通道数"
                                        << "SZ#";
}

void LightControllerAppTest::quickButtons_sendTheirFrames()
{
    QFETCH(QString, label);
    QFETCH(QString, frame);
    connect_window();
    // Drops the query sent on connecting, so the list must then hold the button's frame and
    // nothing more.
    link->sent.clear();
    button(label)->click();
    QCOMPARE(link->sent, QStringList{frame});
    QVERIFY(log_text(*app).endsWith(QStringLiteral("[TX] ") + frame + QLatin1Char('\n')));
}

void LightControllerAppTest::globalMode_sendsOnPickOnlyAndKeepsPick()
{
    QComboBox *mode = combo(QStringLiteral("全局模式"));
    QCOMPARE(mode->currentText(), QStringLiteral("常亮"));
    // Changing the index in code does not emit activated(), so this line alone must send nothing.
    // Had it tried, the closed link would have brought up a second box and the count below would
    // be 2.
    mode->setCurrentIndex(2);
    emit mode->activated(2);           // the operator's pick
    QCOMPARE(dialogs.boxes.size(), 1); // closed link: warned, the pick stays
    QCOMPARE(mode->currentText(), QStringLiteral("频闪"));

    connect_window();
    link->sent.clear();
    emit mode->activated(2);                // picking the shown entry sends again
    link->deliver(QStringLiteral("T0001")); // a reply shows its mode and sends nothing
    QTRY_COMPARE(mode->currentText(), QStringLiteral("触发"));
    // The entry at index 2 went out as ST0002#. The reply then moved the selector to another mode,
    // and a frame sent by that change would appear here as a second item.
    QCOMPARE(link->sent, QStringList{QStringLiteral("ST0002#")});
}

void LightControllerAppTest::manualCommand_sendsTrimmedTextAsTyped()
{
    QLineEdit *entry = this->entry(QStringLiteral("手动命令"));
    QCOMPARE(entry->text(), QStringLiteral("SLABCD#"));
    // Anything but blanks would bring up the closed-link warning at this point, so the absence of
    // a box shows that the command was dropped before the link was looked at.
    entry->setText(QStringLiteral("   "));
    QTest::keyClick(entry, Qt::Key_Return);
    QVERIFY(dialogs.boxes.isEmpty()); // blank: nothing at all, even while closed

    connect_window();
    link->sent.clear();
    entry->setText(QStringLiteral("  sla0100 "));
    QTest::keyClick(entry, Qt::Key_Return);
    button(QStringLiteral("发送"))->click();
    // The return key and the button take the same path. Only the outer blanks go: the lower case
    // letters are sent as they are, and the entry keeps its text with the blanks.
    QCOMPARE(link->sent, (QStringList{QStringLiteral("sla0100"), QStringLiteral("sla0100")}));
    QCOMPARE(entry->text(), QStringLiteral("  sla0100 "));
}

// Qt reports 120 units for one notch, positive when turned away from the user. The result has the
// opposite sign, as a scroll bar's value grows downwards. A turn below one notch still gives a
// whole step, so 40 becomes -1, while 250 keeps only its two full notches.
void LightControllerAppTest::wheelSteps_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("steps");
    QTest::newRow("120 one up") << 120 << -1;
    QTest::newRow("-360 three down") << -360 << 3;
    QTest::newRow("40 one up") << 40 << -1;
    QTest::newRow("-40 one down") << -40 << 1;
    QTest::newRow("250 two up") << 250 << -2;
}

void LightControllerAppTest::wheelSteps()
{
    QFETCH(int, delta);
    QFETCH(int, steps);
    QCOMPARE(wheel_steps(delta), steps);
}

void LightControllerAppTest::wheelOverAnyWidget_scrollsContent()
{
    app->resize(1180, 640);
    auto *canvas = app->findChild<QScrollArea *>();
    // Forces the content to be taller than the window; without a scroll range the bar could not
    // move and the test would prove nothing.
    canvas->widget()->setMinimumHeight(2000);
    QTRY_VERIFY(canvas->verticalScrollBar()->maximum() > 0);
    QScrollBar *bar = canvas->verticalScrollBar();
    QPushButton *target = button(QStringLiteral("全部开启"));
    const QPointF at(5, 5);
    // The event is sent to a button, not to the scroll area. An angle of -240 is two notches down,
    // so the bar has to stand at two single steps afterwards.
    QWheelEvent turn(at, target->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &turn);
    QCOMPARE(bar->value(), 2 * bar->singleStep());

    // A dialog or a popup of the window keeps the wheel to itself.
    QDialog dialog(app.get());
    dialog.show();
    // One notch up would take the bar from two steps back to one, so a turn that leaked out of the
    // dialog would be seen.
    QWheelEvent in_dialog(at, dialog.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized);
    // Gives the second turn a time of its own, so that it cannot pass for the first one.
    in_dialog.setTimestamp(turn.timestamp() + 1);
    QApplication::sendEvent(&dialog, &in_dialog);
    QCOMPARE(bar->value(), 2 * bar->singleStep());
}

void LightControllerAppTest::wheelOverLogAndScale_scrollsTheLogAndLeavesTheValue()
{
    auto *pane = app->findChild<LogPane *>();
    // Enough lines to overflow the view, so the log has something to scroll.
    for (int i = 0; i < 500; ++i)
        pane->_log(QStringLiteral("[RX] LA%1\n").arg(i));
    auto *log = app->findChild<TrafficLog *>();
    // New lines may still be waiting to be shown; this brings them into the view now.
    log->flush_pending();
    QScrollBar *log_bar = log->verticalScrollBar();
    // The log follows its newest line, so the bar is away from the top and an upward turn has room
    // to move it.
    QTRY_VERIFY(log_bar->value() > 0);
    const int at_end = log_bar->value();
    const QPointF at(5, 5);
    // Goes to the viewport, the child that lies under the pointer in a scrolling text view.
    QWheelEvent up(at, log->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(log->viewport(), &up);
    QVERIFY(log_bar->value() < at_end); // the log's own text scrolls too

    auto *scale = find_named<QSlider>(app.get(), QStringLiteral("CH1 亮度"));
    scale->setValue(100);
    QWheelEvent turn(at, scale->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    turn.setTimestamp(up.timestamp() + 1);
    QApplication::sendEvent(scale, &turn);
    QCOMPARE(scale->value(), 100); // a turn never changes a value the operator did not pick
}

void LightControllerAppTest::advancedAndLogHalves_stayEqual()
{
    // Even and odd widths are both tried. When the space to share is odd the halves cannot match
    // exactly, hence the tolerance of one pixel.
    for (const int width : {1180, 1281, 1600, 1999}) {
        app->resize(width, 800);
        QTRY_COMPARE(app->width(), width);
        QTRY_VERIFY(qAbs(frame(QStringLiteral("高级参数设置"))->width() -
                         frame(QStringLiteral("通讯日志"))->width()) <= 1);
    }
}

void LightControllerAppTest::defaultSize_showsEverythingWithoutScrolling()
{
    QCOMPARE(app->size(), QSize(1280, 880));
    auto *canvas = app->findChild<QScrollArea *>();
    QTRY_COMPARE(canvas->verticalScrollBar()->maximum(), 0); // once the window's layout has settled
    // The newest log line and every button lie inside the visible area.
    const QRect visible = canvas->viewport()->rect();
    const auto widgets = canvas->widget()->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Buttons that would not be seen with the window open are passed over, such as those on
        // notebook pages that are not in front.
        if (!widget->isVisibleTo(app.get()) || !qobject_cast<QPushButton *>(widget))
            continue;
        // Brings the button into the viewport's coordinates, the same ones its rect() uses. The
        // whole button has to fit, not just a corner.
        const QRect at(widget->mapTo(canvas->viewport(), QPoint(0, 0)), widget->size());
        QVERIFY2(visible.contains(at), qPrintable(static_cast<QPushButton *>(widget)->text()));
    }
}

// Every widget shown, by its place in the window; what "the same layout" means.
static QList<QRect> shown_layout(QWidget *window)
{
    // Holds rectangles only, in the order findChildren gives. Two lists are equal when the same
    // number of widgets is shown, each in the same place and order.
    QList<QRect> shown;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (widget->isVisibleTo(window))
            shown << QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    }
    return shown;
}

// At the default size the chart takes what the content area can spare; the notebook's buttons and
// the log's newest lines stay in view. The operator's height for it lasts the session, and closing
// it gives back the window exactly as it was.
void LightControllerAppTest::trendAtDefaultSize_leavesNotebookAndLogInView()
{
    QCOMPARE(app->size(), QSize(1280, 880));
    auto *pane = app->findChild<LogPane *>();
    // The rows run from QA0000 to QA0199, enough for the log to have a bottom that the newest
    // lines must stay at.
    for (int i = 0; i < 200; ++i)
        pane->_log(QStringLiteral("[RX] QA%1\n").arg(i, 4, 10, QLatin1Char('0')));
    auto *log = app->findChild<TrafficLog *>();
    log->flush_pending();
    auto *canvas = app->findChild<QScrollArea *>();
    QTRY_COMPARE(canvas->verticalScrollBar()->maximum(), 0);
    // Taken once the layout has settled, as the window must match it again when the chart is
    // closed.
    const QList<QRect> closed = shown_layout(app.get());
    auto *trend = find_named<QAbstractButton>(app.get(), QStringLiteral("电流趋势"));

    trend->click();
    auto *chart = app->findChild<CurrentTrendChart *>();
    QVERIFY(chart && chart->isVisible());
    // Delivers the pending layout requests at once, so the sizes read below are those after the
    // chart was added.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // as the operator sees it
    QVERIFY2(CurrentTrendProbe::plot(*chart).height() >= 200,
             qPrintable(QString::number(CurrentTrendProbe::plot(*chart).height())));
    // In window coordinates, because the chart lies outside the scroll area and both are compared
    // further down.
    const QRect in_view(canvas->viewport()->mapTo(app.get(), QPoint(0, 0)), canvas->viewport()->size());
    QList<QWidget *> must_show{log};
    for (QGroupBox *half : {frame(QStringLiteral("高级参数设置")), frame(QStringLiteral("通讯日志"))}) {
        const auto buttons = half->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            if (button->isVisibleTo(app.get()))
                must_show << button;
        }
    }
    // Guards the loop below: if the buttons were not found, it would pass with little or nothing
    // to check.
    QVERIFY(must_show.size() > 5);
    for (QWidget *widget : must_show) {
        QVERIFY2(in_view.contains(QRect(widget->mapTo(app.get(), QPoint(0, 0)), widget->size())),
                 qPrintable(widget->accessibleName() + u' ' + widget->objectName()));
    }
    // The log became shorter when the chart took its space, and must still stand at its end.
    QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum()); // the newest lines
    const QRect chart_at(chart->mapTo(app.get(), QPoint(0, 0)), chart->size());
    // The chart lies wholly inside the window and shares no pixel with the content area, so it
    // neither covers the content nor scrolls with it.
    QVERIFY(app->rect().contains(chart_at) && !chart_at.intersects(in_view));

    // The operator drags the chart 80 px taller; closed and opened again, it keeps that height.
    auto *bar = find_named<QWidget>(app.get(), QStringLiteral("趋势图高度"));
    QVERIFY(bar->isVisible());
    const QPoint grip = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    // Upwards is the direction of smaller y, so moving to 80 above the grip makes the chart below
    // the bar 80 taller.
    QTest::mouseMove(bar, grip - QPoint(0, 80));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip - QPoint(0, 80));
    QTRY_COMPARE(chart->height(), chart_at.height() + 80);
    // What the chart gains the content area gives up. This sets the area's outer height against
    // the earlier height of its viewport, so it holds only while nothing such as a frame or a
    // horizontal scroll bar takes space between the two.
    QTRY_COMPARE(canvas->height(), in_view.height() - 80);
    // From the keyboard: a step up and back down again.
    bar->setFocus();
    // One key step is 20 px, so the height goes from 80 to 100 above the opening one and back.
    QTest::keyClick(bar, Qt::Key_Up);
    QTRY_COMPARE(chart->height(), chart_at.height() + 100);
    QTest::keyClick(bar, Qt::Key_Down);
    QTRY_COMPARE(chart->height(), chart_at.height() + 80);

    // A smaller window takes from the chart what the content area cannot give; the status bar stays.
    app->resize(1180, 640);
    QTRY_COMPARE(app->height(), 640);
    auto *status = find_named<QLabel>(app.get(), QStringLiteral("连接状态"));
    QTRY_VERIFY(app->rect().contains(QRect(status->mapTo(app.get(), QPoint(0, 0)), status->size())));
    // In the small window the chart falls below even its opening height, not just below the one
    // the operator dragged it to.
    QVERIFY(chart->height() < chart_at.height());
    app->resize(1280, 880);
    // The squeeze was only for the time being: with room again, the height set by the operator
    // returns, so it must be stored apart from the height in effect.
    QTRY_COMPARE(chart->height(), chart_at.height() + 80);

    trend->click();
    // Closing hides the chart and does not delete it, so the pointer found earlier stays good for
    // the reopening below.
    QVERIFY(chart->isHidden());
    QTRY_COMPARE(shown_layout(app.get()), closed);
    QCOMPARE(canvas->verticalScrollBar()->maximum(), 0);

    trend->click();
    QTRY_COMPARE(chart->height(), chart_at.height() + 80);
}

void LightControllerAppTest::controls_carryTheirOwnAccessibleNames()
{
    // Entries, selectors, scales, check boxes and value read-outs: unnamed, a screen reader would
    // announce the title of the frame around them, the same for all of them.
    open_every_page();
    QStringList names;
    const auto widgets = app->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const bool control = qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget) ||
                             qobject_cast<QAbstractSlider *>(widget) || qobject_cast<QCheckBox *>(widget);
        // A scroll bar is a QAbstractSlider too and would be caught by the test above, so it is
        // left out by its own type.
        if (!control || qobject_cast<QComboBox *>(widget->parentWidget()) ||
            qobject_cast<QScrollBar *>(widget))
            continue; // a selector's own line edit is part of the selector
        // The class name in the message is the only hint at the culprit, as the widget has no name
        // to print.
        QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());
        names << widget->accessibleName();
    }
    // 4 channels x (switch, scale, mode, 10 notebook entries and selectors) + port, baud, global
    // mode, command, factor, automatic refresh and its interval, saving after a parameter write,
    // showing only the differences of a parameter file.
    QCOMPARE(names.size(), 4 * 13 + 9);
    // A set drops duplicates, so equal sizes mean that no two controls share a name.
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    QVERIFY(names.contains(QStringLiteral("CH2 去抖(ms)")));
    // Read-outs are labels, which the loop above does not collect, so a sample of them is looked
    // up by name.
    for (const QString label :
         {QStringLiteral("CH1 亮度值"), QStringLiteral("CH3 当前电平"), QStringLiteral("CH4 输出电平"),
          QStringLiteral("CH2 电流(mA)"), QStringLiteral("CH2 采样(mV)"), QStringLiteral("风扇状态"),
          QStringLiteral("连接状态")})
        QVERIFY2(find_named<QLabel>(app.get(), label), qPrintable(label));
    QVERIFY(find_named<QAbstractScrollArea>(app.get(), QStringLiteral("通讯日志")));
}

// Every named label is a read-out: its name says what it is, and what it shows stays readable as
// its value and text. Every frame announces its own title, never the title of a frame around it.
void LightControllerAppTest::readOutsAndFrames_tellWhatTheyAreAndWhatTheyShow()
{
    open_every_page();
    // The status has to show a connection, as its value is checked further down.
    connect_window();
    int read_outs = 0;
    const auto labels = app->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // A label without a name of its own is a plain caption and makes no promise here.
        if (label->accessibleName().isEmpty())
            continue;
        ++read_outs;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
        // Giving a label a name would normally hide its text from assistive technology. Hence the
        // three checks: the name is the fixed one, the shown text comes back as the value, and it
        // can be read as text as well.
        QCOMPARE(iface->text(QAccessible::Name), label->accessibleName());
        QCOMPARE(iface->text(QAccessible::Value), label->text());
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY2(text, qPrintable(label->accessibleName()));
        QCOMPARE(text->text(0, text->characterCount()), label->text());
    }
    // Brightness, current and sample of four channels, two levels of four channels, the fan, the
    // connection, the status message, the notice line and the parameter file.
    QCOMPARE(read_outs, 4 * 3 + 4 * 2 + 5);
    // The name stays 连接状态 whatever the connection does; the state itself is found in the value.
    QLabel *status = find_named<QLabel>(app.get(), QStringLiteral("连接状态"));
    QVERIFY(QAccessible::queryAccessibleInterface(status)
                ->text(QAccessible::Value)
                .startsWith(QStringLiteral("已连接: ")));

    QStringList titles;
    const auto frames = app->findChildren<QGroupBox *>();
    for (QGroupBox *frame : frames) {
        const QString name = QAccessible::queryAccessibleInterface(frame)->text(QAccessible::Name);
        // An ampersand in a title only marks a keyboard shortcut, so the announced name has to
        // come without it.
        QCOMPARE(name, QString(frame->title()).remove(QLatin1Char('&')));
        titles << name;
    }
    // Number and letter run together: 1 gives "CH1 (A)" and 4 gives "CH4 (D)".
    for (int idx = 1; idx <= 4; ++idx)
        QVERIFY2(titles.contains(QStringLiteral("CH%1 (%2)").arg(idx).arg(QChar(u'A' + idx - 1))),
                 qPrintable(titles.join(QLatin1Char(','))));
}

// Where a screen reader names a selector by the text it shows, four "0000" in a row must still be
// told apart: each selector says what it sets and for which channel, and none holds an unnamed
// entry.
void LightControllerAppTest::selectors_sayWhatTheySetAndForWhichChannel()
{
    open_every_page();
    find_named<QAbstractButton>(app.get(), QStringLiteral("电流趋势"))->click(); // built when first opened
    QStringList purposes;
    const auto combos = app->findChildren<QComboBox *>();
    for (QComboBox *combo : combos) {
        QAccessibleInterface *selector = QAccessible::queryAccessibleInterface(combo);
        QCOMPARE(selector->role(), QAccessible::ComboBox);
        const QString purpose = selector->text(QAccessible::Description);
#ifdef Q_OS_UNIX
        // The description is compared only on Unix; the name is required on all platforms by the
        // check below.
        QCOMPARE(purpose, combo->accessibleName());
#endif
        QVERIFY2(!combo->accessibleName().isEmpty(), qPrintable(selector->text(QAccessible::Value)));
        purposes << combo->accessibleName();
        // The drop-down list is the one kind of child allowed. An editable selector that exposed
        // its inner line edit would fail here.
        for (int i = 0; i < selector->childCount(); ++i)
            QCOMPARE(selector->child(i)->role(), QAccessible::List);
    }
    // Port and baud, five modes, the refresh period and the span, four channels of the five
    // notebook selectors.
    QCOMPARE(purposes.size(), 2 + 5 + 2 + 4 * 5);
    // All 29 purposes must differ, or two selectors showing the same value could not be told
    // apart.
    QCOMPARE(QSet<QString>(purposes.cbegin(), purposes.cend()).size(), purposes.size());
    for (int idx = 1; idx <= 4; ++idx)
        QVERIFY(purposes.contains(QStringLiteral("CH%1 电平反转").arg(idx)));
}

// A screen reader's "read status bar" looks for the one status bar of the window and reads what
// it holds.
void LightControllerAppTest::statusBar_isOneAndHoldsTheStatusAndTheNotices()
{
    QList<QAccessibleInterface *> bars;
    // Goes through the accessibility tree from the window down, as a screen reader would. It is a
    // std::function because the lambda has to call itself by name.
    const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        if (node->role() == QAccessible::StatusBar)
            bars << node;
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(app.get()));
    // Also makes sure that bars.first() below has an element to return.
    QCOMPARE(bars.size(), 1);
    QStringList held;
    const std::function<void(QAccessibleInterface *)> names = [&](QAccessibleInterface *node) {
        held << node->text(QAccessible::Name);
        for (int i = 0; i < node->childCount(); ++i)
            names(node->child(i));
    };
    // Starts at the bar and not at the window, so a name found elsewhere in the window does not
    // count as held by it.
    names(bars.first());
    for (const QString name :
         {QStringLiteral("连接状态"), QStringLiteral("状态消息"), QStringLiteral("通知")})
        QVERIFY2(held.contains(name), qPrintable(held.join(u',')));
}

QTEST_MAIN(LightControllerAppTest)
#include "light_controller_app_test.moc"
