/*
 * Drives a real LogPane with recorded dialogs and a temporary directory, and checks both the text
 * it shows and the files it writes. Text goes in through _log; a save asks the dialogs for a path,
 * writes the trimmed log and then appends a saved line, or shows an error box. A large log is
 * written after the click has returned, so the tests wait for the saved line or for the save
 * button before they look at the results.
 */
#include "console/log/log_pane.h"

#include "console/app/frame_clock.h"
#include "console/log/traffic_log.h"
#include "find_button.h"
#include "recording_dialogs.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using lc::console::LogPane;

class LogPaneTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void log_keepsEveryPieceInOrder();
    void save_data();
    void save();
    void save_inTheBackground_takesTheLogAsItWasAsked();
    void clear_duringABackgroundSave_keepsTheFileWhole();

private:
    // Enough lines that the pane writes them in the background.
    static QString large_log();
    bool saved_line_came(const QString &path) const;

    RecordingDialogs dialogs;
    lc::console::FrameClock clock;
    std::unique_ptr<LogPane> pane;
    std::unique_ptr<QTemporaryDir> dir;
};

// QTest calls this before each data row too, not just once per test function, so no box, request
// or file carries over from one save to the next.
void LogPaneTest::init()
{
    dialogs = RecordingDialogs{};
    dir = std::make_unique<QTemporaryDir>();
    pane = std::make_unique<LogPane>(dialogs, clock);
    pane->show();
}

void LogPaneTest::cleanup()
{
    // The pane goes first, so the directory it saves into still exists while the pane is taken
    // down.
    pane.reset();
    dir.reset();
}

QString LogPaneTest::large_log()
{
    QString log;
    // Each line is 27 bytes, which makes 1,620,000 in all. The value is padded to four digits: n =
    // 300 gives 300 % 256 = 44 and so "LA0044".
    for (int n = 0; n < 60000; ++n)
        log += QStringLiteral("[RX] LA%1B0080C0255D0010\n").arg(n % 256, 4, 10, QLatin1Char('0'));
    return log;
}

bool LogPaneTest::saved_line_came(const QString &path) const
{
    return pane->text().endsWith(QStringLiteral("[日志已保存] ") + path + QLatin1Char('\n'));
}

static QByteArray read_text_file(const QString &path)
{
    QFile file(path);
    // The placeholder tells a missing file from an empty one. Text mode turns \r\n into \n, so the
    // expected bytes do not depend on the platform's line ends.
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray("(unreadable)");
}

void LogPaneTest::log_keepsEveryPieceInOrder()
{
    pane->_log(QStringLiteral("[连接成功] COM3 @ 115200bps\n"));
    pane->_log(QStringLiteral("[TX] SZ#\n[RX] Z0004\n"));
    pane->_log(QStringLiteral("[RX] \uFFFD\n"));

    QCOMPARE(pane->text(),
             QStringLiteral("[连接成功] COM3 @ 115200bps\n[TX] SZ#\n[RX] Z0004\n[RX] \uFFFD\n"));
}

void LogPaneTest::save_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("file"); // the name the operator picks; "" cancels
    QTest::addColumn<QString>("box");  // the box shown, "" for none
    QTest::addColumn<QString>("saved");

    const QString large = large_log();
    // clang-format off
    QTest::newRow("empty log") << QString() << "x.txt" << "information" << QString();
    QTest::newRow("only blank lines") << "\n  \n\n" << "x.txt" << "information" << QString();
    QTest::newRow("cancel") << "[TX] SZ#\n" << "" << "" << QString();
    QTest::newRow("Chinese and blanks in the path") << "[TX] SZ#\n[RX] Z0004\n[RX] 中 \uFFFD  \n\n"
        << "日志 目录/光源 日志 1.txt" << "" << "[TX] SZ#\n[RX] Z0004\n[RX] 中 \uFFFD";
    QTest::newRow("large log, in the background") << large << "large.txt" << "" << large.trimmed();
    QTest::newRow("unwritable") << "[TX] SZ#\n" << "missing/dir/x.txt" << "error" << QString();
    QTest::newRow("unwritable, in the background") << large << "missing/dir/x.txt" << "error" << QString();
    // clang-format on
}

void LogPaneTest::save()
{
    QFETCH(QString, log);
    QFETCH(QString, file);
    QFETCH(QString, box);
    QFETCH(QString, saved);
    // "missing/dir" is not created, and that is what makes the unwritable rows fail.
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("日志 目录")));
    // filePath of an empty name would still return a path, and the dialog's answer would then no
    // longer mean cancel.
    const QString path = file.isEmpty() ? QString() : dir->filePath(file);
    dialogs.save_answer = path;
    pane->_log(log);

    find_button(pane.get(), QStringLiteral("保存"))->click();

    if (box.isEmpty() && !saved.isEmpty()) {
        QTRY_VERIFY(saved_line_came(path));
        QCOMPARE(read_text_file(path), saved.toUtf8());
        const QStringList request = dialogs.save_requests.value(0);
        QCOMPARE(request.value(0), QStringLiteral("保存通讯日志"));
        QVERIFY(QRegularExpression(QStringLiteral("^light_log_\\d{8}_\\d{6}\\.txt$"))
                    .match(request.value(1))
                    .hasMatch());
        QCOMPARE(request.value(2), QStringLiteral("文本文件 (*.txt);;所有文件 (*.*)"));
    }
    // With a large log the error box comes only after the click has returned. The button is
    // enabled again when the save is over, so waiting for it keeps the boxes from being read too
    // early.
    QTRY_COMPARE(find_button(pane.get(), QStringLiteral("保存"))->isEnabled(), true);
    QCOMPARE(dialogs.boxes.isEmpty() ? QString() : dialogs.boxes[0].kind, box);
    if (box == QLatin1String("information")) {
        QCOMPARE(dialogs.boxes[0].title, QStringLiteral("保存日志"));
        QCOMPARE(dialogs.boxes[0].text, QStringLiteral("日志为空, 没有可保存的内容"));
        QVERIFY(dialogs.save_requests.isEmpty());
    }
    if (box == QLatin1String("error")) {
        QCOMPARE(dialogs.boxes[0].title, QStringLiteral("保存失败"));
        QVERIFY(dialogs.boxes[0].text.startsWith(QStringLiteral("无法写入文件:\n")));
        QVERIFY(dialogs.boxes[0].text.size() > QStringLiteral("无法写入文件:\n").size());
    }
    if (saved.isEmpty())
        QCOMPARE(pane->text(), log); // and no saved line
}

void LogPaneTest::save_inTheBackground_takesTheLogAsItWasAsked()
{
    const QString path = dir->filePath(QStringLiteral("large.txt"));
    dialogs.save_answer = path;
    const QString log = large_log();
    pane->_log(log);
    QPushButton *save = find_button(pane.get(), QStringLiteral("保存"));

    save->click();
    // A disabled button shows that the save is still pending when click returns; without this
    // check the next two calls might run after it and prove nothing.
    QVERIFY(!save->isEnabled());
    pane->_log(QStringLiteral("[TX] during the save\n"));
    pane->save_log(); // ignored: one save at a time

    QTRY_VERIFY(saved_line_came(path));
    // There is no retry here: the button has to be usable by the time the saved line appears.
    QVERIFY(save->isEnabled());
    QCOMPARE(dialogs.save_requests.size(), 1);
    QCOMPARE(read_text_file(path), log.trimmed().toUtf8());
    QCOMPARE(pane->text(), log + QStringLiteral("[TX] during the save\n[日志已保存] %1\n").arg(path));
}

void LogPaneTest::clear_duringABackgroundSave_keepsTheFileWhole()
{
    const QString path = dir->filePath(QStringLiteral("large.txt"));
    dialogs.save_answer = path;
    const QString log = large_log();
    pane->_log(log);

    pane->save_log();
    // The log is emptied before the save has reported back, so the file can be whole only if the
    // save holds on to the text as it was. The pane is left with just the saved line.
    pane->clear_log();

    QTRY_VERIFY(saved_line_came(path));
    QCOMPARE(read_text_file(path), log.trimmed().toUtf8());
    QCOMPARE(pane->text(), QStringLiteral("[日志已保存] %1\n").arg(path));
}

QTEST_MAIN(LogPaneTest)
#include "log_pane_test.moc"
