/*
 * Feeds controller replies as text into a connected PanelWindow and checks what its panels then
 * show. A test passes pieces of reply text to deliver() and reads the outcome through snapshot()
 * and changes_since(), or from a named combo box. The first two tests also read the log and the
 * link's sent list, so a reply that made the window transmit something would fail them. Inputs and
 * expected texts of the table tests sit in the _data functions, and the test bodies fetch them by
 * column name.
 */
#include "panel_window.h"
#include "window_view.h"

#include <QTabWidget>
#include <QTest>

// Replies travel the window's whole receive path (RX line, reassembly, dispatch) into the panels.
class ReceivePathTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function and around each data row, so a
    // row never sees values or log text left by the one before.
    void init();
    void cleanup();

    void reply_fillsExactlyItsControls_data();
    void reply_fillsExactlyItsControls();
    void replyInPieces_landsInTheRightControls();
    void valueWithoutAName_leavesTheLastNamedOne_data();
    void valueWithoutAName_leavesTheLastNamedOne();

private:
    std::unique_ptr<PanelWindow> w;
};

void ReceivePathTest::init()
{
    w = std::make_unique<PanelWindow>();
    w->connect();
}

void ReceivePathTest::cleanup()
{
    w.reset();
}

// A row pairs one reply with the full list of control changes it may cause, written
// "control=value". An empty list means the reply must leave the controls as they were.
void ReceivePathTest::reply_fillsExactlyItsControls_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("changes");

    // clang-format off
    QTest::newRow("L four channels") << "LA0100B0080C0255D0010"
        << QStringList{"CH1 brightness=100", "CH2 brightness=80", "CH3 brightness=255", "CH4 brightness=10"};
    // The eight digits are read as one number, 1000200, which is above the brightness limit, so
    // 255 is shown.
    QTest::newRow("L eight digits shows the limit") << "LA01000200" << QStringList{"CH1 brightness=255"};
    QTest::newRow("L error reply") << "LAXXXX" << QStringList{};
    // CH1 is absent from the expected list because 0000 means on, which it shows already.
    QTest::newRow("W 0000 on, 0001 off") << "WA0000B0001" << QStringList{"CH2 on=no"};
    // Five zeros have the same numeric value as the 0000 of the row above, yet mean off: the
    // number of digits matters here, not just the value.
    QTest::newRow("W five digits is off") << "WA00000" << QStringList{"CH1 on=no"};
    // Without a channel letter the mode applies to all four channels and to the global selector.
    QTest::newRow("T global") << "T0002"
        << QStringList{"CH1 mode=频闪", "CH2 mode=频闪", "CH3 mode=频闪", "CH4 mode=频闪", "global mode=频闪"};
    QTest::newRow("T global without a name") << "T0007" << QStringList{};
    QTest::newRow("T four equal") << "TA0001B0001C0001D0001"
        << QStringList{"CH1 mode=触发", "CH2 mode=触发", "CH3 mode=触发", "CH4 mode=触发", "global mode=触发"};
    // Because the channels differ, the global mode must not follow any of them. CH3 and CH4 keep
    // what they showed.
    QTest::newRow("T mixed keeps the global mode") << "TA0001B0002C0000D0003"
        << QStringList{"CH1 mode=触发", "CH2 mode=频闪"};
    QTest::newRow("F on") << "F0001" << QStringList{"fan=运行中 #4CAF50"};
    QTest::newRow("F off") << "F0000" << QStringList{"fan=已停止 #9E9E9E"};
    QTest::newRow("F with a channel") << "FA0001" << QStringList{};
    QTest::newRow("G and H plain decimal") << "GA0100HD0005"
        << QStringList{"CH1 debounce=100", "CH4 trigger delay=5"};
    // These selectors show the digits as they came, leading zeros included, where G and H above
    // turn 0100 into 100.
    QTest::newRow("I and K zero-filled, also off their choices") << "IA0001KB0002"
        << QStringList{"CH1 level invert=0001", "CH2 output invert=0002"};
    QTest::newRow("J and N labels") << "JC0001NA0001" << QStringList{"CH3 level=1", "CH1 output=1"};
    QTest::newRow("M named, unnamed ignored") << "MA0002B0007" << QStringList{"CH1 io source=timer"};
    QTest::newRow("O and P wide") << "OA30000000PB0700"
        << QStringList{"CH1 duration=30000000", "CH2 timer delay=700"};
    QTest::newRow("R count") << "RB1023" << QStringList{"CH2 count=1023"};
    QTest::newRow("V and Y named, unnamed ignored") << "VA0000B0002YD0001YC0002"
        << QStringList{"CH1 burst source=software", "CH4 edge=下降沿"};
    // One reading fills two controls: 0123 becomes 123.0 mA and 123 mV. A zero reading still
    // updates both, but in the grey colour.
    QTest::newRow("Q to milliamps") << "QA0123B0000"
        << QStringList{"CH1 current=123.0 mA #2196F3", "CH1 sample=采样 123 mV",
                       "CH2 current=0.0 mA #9E9E9E", "CH2 sample=采样 0 mV"};
    QTest::newRow("global of a per-channel function") << "G0100" << QStringList{};
    QTest::newRow("X Z U replies") << "XA0001Z0004U0000" << QStringList{};
    // clang-format on
}

void ReceivePathTest::reply_fillsExactlyItsControls()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, changes);
    const auto before = w->snapshot();

    w->deliver({reply});
    session_of(*w->app).flush_held_reply(); // ends the hold an O or P reply may be under
    w->show_reports();

    QStringList changed = w->changes_since(before);
    // Both lists are sorted because only the set of changes matters, not the order in which the
    // controls are visited.
    changed.sort();
    changes.sort();
    QCOMPARE(changed, changes);
    // Filling a control from a reply must not send its value back to the controller as if the
    // operator had changed it.
    QVERIFY(w->link->sent.isEmpty());
    QVERIFY(w->dialogs.boxes.isEmpty());
    // The comparison is exact: one [RX] entry with the whole reply and nothing else in the log.
    QCOMPARE(log_text(*w->app), QStringLiteral("[RX] ") + reply + QLatin1Char('\n'));
}

void ReceivePathTest::replyInPieces_landsInTheRightControls()
{
    const auto before = w->snapshot();
    // The cuts fall inside numbers: LA01, 00B0080C02 and 55D0010 join to LA0100B0080C0255D0010.
    // The line end closes that reply, and OA07 with 00 then begins a new one.
    w->deliver({QStringLiteral("LA01"), QStringLiteral("00B0080C02"), QStringLiteral("55D0010\r\n"),
                QStringLiteral("OA07"), QStringLiteral("00")});
    QStringList changed = w->changes_since(before);
    QCOMPARE(changed, (QStringList{"CH1 brightness=100", "CH2 brightness=80", "CH3 brightness=255",
                                   "CH4 brightness=10"}));

    // "OA0700" may be the front of an eight-digit value: it waits for the 120 ms hold.
    QTRY_VERIFY(w->changes_since(before).contains(QStringLiteral("CH1 duration=700")));

    // Cut after five of its eight digits, a wide value still arrives whole.
    w->deliver({QStringLiteral("PC12345"), QStringLiteral("678")});
    QVERIFY(w->changes_since(before).contains(QStringLiteral("CH3 timer delay=12345678")));
    // The log records pieces as they arrive, not joined replies: three for L, two for O and two
    // for P make seven.
    QCOMPARE(log_text(*w->app).count(QStringLiteral("[RX] ")), 7);
    QVERIFY(w->link->sent.isEmpty());
}

// In every row the last reply carries a value with no name and the one before it a value with a
// name, which is the text expected. For example TA0002 then TA0007 must leave 频闪, the name of
// 0002.
void ReceivePathTest::valueWithoutAName_leavesTheLastNamedOne_data()
{
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<bool>("hidden"); // the selector's page is closed while they arrive
    QTest::addColumn<bool>("apart");  // each shows before the next comes; otherwise they are paced
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");

    // clang-format off
    QTest::newRow("mode, paced") << QStringList{"TA0000", "TA0001", "TA0002", "TA0007"}
        << false << false << "CH1 模式" << "频闪";
    QTest::newRow("global mode, paced") << QStringList{"T0000", "T0001", "T0009"}
        << false << false << "全局模式" << "触发";
    QTest::newRow("io source, paced") << QStringList{"MA0000", "MA0001", "MA0002", "MA0003", "MA0004"}
        << false << false << "CH1 信号源" << "off";
    QTest::newRow("burst source, paced") << QStringList{"VA0001", "VA0000", "VA0005"}
        << false << false << "CH1 触发源" << "software";
    QTest::newRow("edge, paced") << QStringList{"YA0000", "YA0001", "YA0003"}
        << false << false << "CH1 触发边沿" << "下降沿";
    QTest::newRow("io source, hidden") << QStringList{"MB0002", "MB0009"}
        << true << true << "CH2 信号源" << "timer";
    QTest::newRow("io source, hidden and paced") << QStringList{"MB0001", "MB0002", "MB0009"}
        << true << false << "CH2 信号源" << "timer";
    QTest::newRow("burst source, hidden") << QStringList{"VC0000", "VC0003"}
        << true << true << "CH3 触发源" << "software";
    QTest::newRow("edge, hidden") << QStringList{"YD0001", "YD0002"}
        << true << true << "CH4 触发边沿" << "下降沿";
    // clang-format on
}

void ReceivePathTest::valueWithoutAName_leavesTheLastNamedOne()
{
    QFETCH(QStringList, replies);
    QFETCH(bool, hidden);
    QFETCH(bool, apart);
    QFETCH(QString, control);
    QFETCH(QString, shown);

    if (hidden) {
        // Bringing the fan page to the front in whichever notebook has it puts the selector's page
        // in the background before the replies arrive.
        const auto notebooks = w->app->findChildren<QTabWidget *>();
        for (QTabWidget *notebook : notebooks) {
            for (int page = 0; page < notebook->count(); ++page) {
                if (notebook->tabText(page) == u"风扇")
                    notebook->setCurrentIndex(page);
            }
        }
    } else {
        w->named<QComboBox>(control); // opens its page
    }
    if (apart) {
        for (const QString &reply : std::as_const(replies))
            w->deliver({reply});
    } else {
        w->deliver(replies);
    }
    // For a hidden selector this lookup opens its page only now, so the value that came in the
    // meantime must be there once the page shows.
    QCOMPARE(w->named<QComboBox>(control)->currentText(), shown);
}

// The window is made of widgets, so the test needs the full application object this macro creates.
QTEST_MAIN(ReceivePathTest)
#include "receive_path_test.moc"
