/*
 * Drives an AdvancedPanel through its own widgets and checks both directions: the frames a click
 * hands to the fake sender, and what the controls show after a value is reported to
 * ControllerState. A report is followed by time.pass(clock) before the controls are read. Pages
 * are reached through tab(), which also opens them; that matters because a hidden page shows its
 * reports only when opened. The text rule for number entries is tested directly first and then
 * through the buttons that use it.
 */
#include "console/panels/advanced_panel.h"
#include "console/panels/number_field.h"
#include "display_time.h"
#include "fake_sender.h"
#include "find_button.h"
#include "link/controller_state.h"
#include "stderr_capture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using lc::console::AdvancedPanel;
using lc::console::number_field;
using lc::console::NumberFieldError;
using lc::link::ControllerState;

// The advanced notebook on its own, with a fake gate: the frames each button sends, in order, the
// number-field rule that ends a handler at its first bad entry, and reported values shown.
class AdvancedPanelTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these two by name around each test slot, and around each row of a table, so no
    // row sees the entries or frames of another.
    void init();
    void cleanup();

    void numberField_data();
    void numberField();
    void buttons_sendTheirFrames_data();
    void buttons_sendTheirFrames();
    void setButtons_sendEntriesInOrder_andStopAtABadOne_data();
    void setButtons_sendEntriesInOrder_andStopAtABadOne();
    void selectors_sendWhatARepliedValueShows();
    void closedPort_warnsPerCommand_butABadEntryStopsFirst();
    void report_showsInItsControl_data();
    void report_showsInItsControl();
    void hiddenPage_showsWhatWasReportedWhenOpened();
    void readAllBrightness_isAskedOfTheOwner();

private:
    // Opens the page with this title and returns it. Searching within one page is needed because
    // button texts such as 设置 occur on several.
    QWidget *tab(const QString &title) const;
    template <typename Widget> Widget *control(const QString &name) const
    {
        return find_named<Widget>(panel.get(), name);
    }

    // Assigned anew in init() and not recreated, so it stays at the same address for the panel
    // built on it.
    FakeSender sender;
    DisplayTime time;
    // Initialised from time, so it must be declared after it. Both live as long as the test object
    // and run on from row to row.
    lc::console::FrameClock clock{nullptr, time.now()};
    // Declared before the panel, which is built on it; members are destroyed in reverse order, so
    // the panel goes first here too.
    std::unique_ptr<ControllerState> state;
    std::unique_ptr<AdvancedPanel> panel;
};

void AdvancedPanelTest::init()
{
    // Clears the recorded frames and the warning count, and undoes the closed port that one slot
    // sets.
    sender = FakeSender{};
    state = std::make_unique<ControllerState>();
    panel = std::make_unique<AdvancedPanel>(sender, *state, clock);
    // Shown because a page takes in reports while it is open; the display tests rely on the
    // current page being visible.
    panel->show();
}

void AdvancedPanelTest::cleanup()
{
    // The panel goes before the state it was built on.
    panel.reset();
    state.reset();
}

QWidget *AdvancedPanelTest::tab(const QString &title) const
{
    for (int i = 0; i < panel->count(); ++i) {
        if (panel->tabText(i) == title) {
            panel->setCurrentIndex(i); // opened, as the operator does to reach it
            return panel->widget(i);
        }
    }
    // Ends the whole test program, so callers can use the returned page without a null check. A
    // renamed tab shows up here.
    qFatal("no tab \"%s\"", qPrintable(title));
}

// number_field has three outcomes: padded text, an empty optional for a blank entry, and an
// exception for anything that is not a whole number.
void AdvancedPanelTest::numberField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("timer");
    QTest::addColumn<QString>("field"); // "skip" for a skipped command, "bad" for a throw

    QTest::newRow("blanks around") << " 50 " << false << "0050";
    QTest::newRow("blank") << " \t " << false << "skip";
    QTest::newRow("plus sign") << "+7" << false << "0007";
    // The width of four includes the sign, so -5 gets two zeros and not three.
    QTest::newRow("minus keeps its sign in four") << "-5" << false << "-005";
    // Zero loses its sign, otherwise the result would be "-000".
    QTest::newRow("minus zero") << "-0" << false << "0000";
    // Leading zeros are dropped before padding: 00012 becomes 12 and then 0012.
    QTest::newRow("leading zeros") << "00012" << false << "0012";
    QTest::newRow("no bound but for timers") << "5000" << false << "5000";
    QTest::newRow("more digits kept") << "500000" << true << "500000";
    // A timer entry above 30000000 is lowered to it without an error.
    QTest::newRow("timer above the limit") << "30000001" << true << "30000000";
    QTest::newRow("timer at the limit") << "30000000" << true << "30000000";
    // Has 24 digits, more than a 64-bit integer can hold, so the limit must also apply where a
    // plain conversion would overflow.
    QTest::newRow("timer far above any integer") << "123456789012345678901234" << true << "30000000";
    // The same digits without the timer limit come back unchanged, so the number must not pass
    // through a type that would round or overflow it.
    QTest::newRow("long number kept") << "123456789012345678901234" << false << "123456789012345678901234";
    // The timer limit works upwards only; a negative entry is padded as usual.
    QTest::newRow("negative timer unbounded") << "-99" << true << "-099";
    QTest::newRow("letters") << "abc" << false << "bad";
    QTest::newRow("decimal point") << "1.5" << false << "bad";
    QTest::newRow("exponent") << "1e3" << false << "bad";
    QTest::newRow("sign apart") << "- 5" << false << "bad";
    QTest::newRow("two signs") << "+-5" << false << "bad";
    // A digit in the Unicode sense, which QChar::isDigit() would accept. Only 0 to 9 may pass.
    QTest::newRow("non-ASCII digit") << "\u0663" << false << "bad";
}

void AdvancedPanelTest::numberField()
{
    QFETCH(QString, text);
    QFETCH(bool, timer);
    QFETCH(QString, field);
    if (field == QLatin1String("bad")) {
        QVERIFY_THROWS_EXCEPTION(NumberFieldError, number_field(text, timer));
        // No value exists to compare after a throw, and "bad" is only a marker of this table.
        return;
    }
    QCOMPARE(number_field(text, timer).value_or(QStringLiteral("skip")), field);
}

// Expected frames for a freshly built panel, so the set rows also pin the entries' starting
// values, such as 600 in both timer fields giving 0600. The channel letter follows the button's
// row: row 1 is CH2 and sends B.
void AdvancedPanelTest::buttons_sendTheirFrames_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("nth"); // the row for a row's button
    QTest::addColumn<QStringList>("frames");

    // clang-format off
    QTest::newRow("trigger set CH1") << "触发设置" << "设置" << 0 << QStringList{"SGA0001#", "SHA0000#", "SIA0000#"};
    // Reading a trigger row asks for one more function than setting it: SJ, the current level, is
    // only read.
    QTest::newRow("trigger read CH2") << "触发设置" << "读取" << 1 << QStringList{"SGB#", "SHB#", "SIB#", "SJB#"};
    QTest::newRow("trigger read all") << "触发设置" << "读取全部触发参数" << 0
        << QStringList{"SGABCD#", "SHABCD#", "SIABCD#", "SJABCD#"};
    QTest::newRow("levels read all") << "触发设置" << "读取全部电平" << 0 << QStringList{"SJABCD#"};
    QTest::newRow("io set CH2") << "IO设置" << "设置" << 1 << QStringList{"SKB0000#", "SMB0000#"};
    QTest::newRow("io read CH3") << "IO设置" << "读取" << 2 << QStringList{"SKC#", "SMC#", "SNC#"};
    QTest::newRow("timer set CH1") << "定时设置" << "设置" << 0 << QStringList{"SOA0600#", "SPA0600#"};
    QTest::newRow("timer read CH4") << "定时设置" << "读取" << 3 << QStringList{"SOD#", "SPD#"};
    QTest::newRow("burst set CH2") << "Burst设置" << "设置" << 1 << QStringList{"SRB0001#", "SVB0001#", "SYB0000#"};
    QTest::newRow("soft trigger CH4") << "Burst设置" << "软触发" << 3 << QStringList{"SXD0001#"};
    QTest::newRow("fan on") << "风扇" << "开" << 0 << QStringList{"SF0001#"};
    QTest::newRow("fan off") << "风扇" << "关" << 0 << QStringList{"SF0000#"};
    QTest::newRow("fan read") << "风扇" << "读取状态" << 0 << QStringList{"SF#"};
    QTest::newRow("channel count") << "系统管理" << "读取通道数量 (SZ)" << 0 << QStringList{"SZ#"};
    QTest::newRow("save") << "系统管理" << "保存参数 (SU0000)" << 0 << QStringList{"SU0000#"};
    // The click must send at once. A modal question here would hold up click() and the test with
    // it.
    QTest::newRow("restore, no question") << "系统管理" << "恢复默认 (SU0001)" << 0 << QStringList{"SU0001#"};
    QTest::newRow("all debounce") << "系统管理" << "读取全部去抖" << 0 << QStringList{"SGABCD#"};
    QTest::newRow("all delay") << "系统管理" << "读取全部延时" << 0 << QStringList{"SHABCD#"};
    // Only SN is asked for, not the SK and SM that a row's own read button also sends.
    QTest::newRow("all io is output levels") << "系统管理" << "读取全部IO" << 0 << QStringList{"SNABCD#"};
    // Only SP is asked for; SO is left out although the row's read button sends both.
    QTest::newRow("all timer is off-times") << "系统管理" << "读取全部定时" << 0 << QStringList{"SPABCD#"};
    // clang-format on
}

void AdvancedPanelTest::buttons_sendTheirFrames()
{
    QFETCH(QString, tab);
    QFETCH(QString, button);
    QFETCH(int, nth);
    QFETCH(QStringList, frames);
    // The fetched string named tab hides the method, hence this->.
    find_button(this->tab(tab), button, nth)->click();
    QCOMPARE(sender.sent, frames);
}

// Shows that entries are read and sent one after another, not checked together beforehand: what
// precedes a bad entry has already gone out.
void AdvancedPanelTest::setButtons_sendEntriesInOrder_andStopAtABadOne_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("first");  // debounce, duration or count
    QTest::addColumn<QString>("second"); // delay; the burst tab has one entry only
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<bool>("stops");

    // clang-format off
    QTest::newRow("trigger, blanks around") << "触发设置" << " 50 " << "0" << QStringList{"SGA0050#", "SHA0000#", "SIA0000#"} << false;
    // A blank entry skips its own command only; the following ones are still sent.
    QTest::newRow("trigger, blank debounce") << "触发设置" << "" << "0" << QStringList{"SHA0000#", "SIA0000#"} << false;
    QTest::newRow("trigger, signs and no bound") << "触发设置" << "+7" << "-5" << QStringList{"SGA0007#", "SHA-005#", "SIA0000#"} << false;
    QTest::newRow("trigger, bad debounce") << "触发设置" << "abc" << "0" << QStringList{} << true;
    // The valid debounce is sent as SGA0010# before the delay is found bad, and the level command
    // after it is never reached.
    QTest::newRow("trigger, bad delay") << "触发设置" << "10" << "x" << QStringList{"SGA0010#"} << true;
    // Limits each entry on its own: 30000001 is lowered to 30000000, while 500000 is under the
    // limit and keeps its six digits.
    QTest::newRow("timer, capped") << "定时设置" << "30000001" << "500000" << QStringList{"SOA30000000#", "SPA500000#"} << false;
    QTest::newRow("timer, bad off-time") << "定时设置" << "600" << "6e2" << QStringList{"SOA0600#"} << true;
    // Zero is a value and is sent, unlike the blank count in the next row.
    QTest::newRow("burst, zero count") << "Burst设置" << "0" << "" << QStringList{"SRA0000#", "SVA0001#", "SYA0000#"} << false;
    QTest::newRow("burst, blank count") << "Burst设置" << " " << "" << QStringList{"SVA0001#", "SYA0000#"} << false;
    QTest::newRow("burst, bad count") << "Burst设置" << "1k" << "" << QStringList{} << true;
    // clang-format on
}

void AdvancedPanelTest::setButtons_sendEntriesInOrder_andStopAtABadOne()
{
    QFETCH(QString, tab);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, frames);
    QFETCH(bool, stops);
    if (tab == QStringLiteral("触发设置")) {
        control<QLineEdit>(QStringLiteral("CH1 去抖(ms)"))->setText(first);
        control<QLineEdit>(QStringLiteral("CH1 延时(ms)"))->setText(second);
    } else if (tab == QStringLiteral("定时设置")) {
        control<QLineEdit>(QStringLiteral("CH1 持续时间(us)"))->setText(first);
        control<QLineEdit>(QStringLiteral("CH1 延迟时间(us)"))->setText(second);
    } else {
        // The burst page has a single entry, so the second column is not used.
        control<QLineEdit>(QStringLiteral("CH1 计数值"))->setText(first);
    }
    // Must exist before the click, since the report on standard error is written while the click
    // is handled.
    StderrCapture err;

    find_button(this->tab(tab), QStringLiteral("设置"))->click();

    QCOMPARE(sender.sent, frames);
    // A bad entry ends the handler with a report on standard error and nothing in the window.
    QCOMPARE(err.text().contains(QStringLiteral("NumberFieldError: not a whole number")), stops);
}

// A round trip for the selectors: raw values reported for CH1 must come back unchanged in the
// frames that the set buttons send.
void AdvancedPanelTest::selectors_sendWhatARepliedValueShows()
{
    // Three pages are involved and only one can be open now; the others take in their values when
    // tab() opens them below.
    for (const auto &[func, value] : {std::pair{u'I', 2}, {u'K', 1}, {u'M', 3}, {u'V', 0}, {u'Y', 1}})
        state->report_channel(func, 0, value);
    time.pass(clock);
    for (const QString &title :
         {QStringLiteral("触发设置"), QStringLiteral("IO设置"), QStringLiteral("Burst设置")})
        find_button(tab(title), QStringLiteral("设置"))->click();
    QCOMPARE(sender.sent, (QStringList{"SGA0001#", "SHA0000#", "SIA0002#", "SKA0001#", "SMA0003#", "SRA0001#",
                                       "SVA0000#", "SYA0001#"}));
}

void AdvancedPanelTest::closedPort_warnsPerCommand_butABadEntryStopsFirst()
{
    sender.open = false;
    find_button(tab(QStringLiteral("触发设置")), QStringLiteral("读取"))->click();
    // One warning for each of the four commands that reading a trigger row consists of, not one
    // per click.
    QCOMPARE(sender.warnings, 4);

    control<QLineEdit>(QStringLiteral("CH1 去抖(ms)"))->setText(QStringLiteral("abc"));
    StderrCapture err;
    find_button(tab(QStringLiteral("触发设置")), QStringLiteral("设置"))->click();
    // Still four: the bad debounce is the first entry, so the handler ends before it tries to send
    // anything that could raise a warning.
    QCOMPARE(sender.warnings, 4);
    QVERIFY(err.text().contains(QStringLiteral("NumberFieldError")));
}

// The channel counts from 0 while the accessible name counts from 1, so channel 3 appears as CH4.
void AdvancedPanelTest::report_showsInItsControl_data()
{
    QTest::addColumn<QChar>("func");
    QTest::addColumn<int>("channel");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("control"); // accessible name
    QTest::addColumn<QString>("shown");   // "" when the control keeps its text

    QTest::newRow("G plain decimal") << QChar(u'G') << 0 << qint64(100) << "CH1 去抖(ms)"
                                     << "100";
    QTest::newRow("H") << QChar(u'H') << 3 << qint64(5) << "CH4 延时(ms)"
                       << "5";
    // Selectors show numbers filled to four digits, while the entry for G above shows a plain 100.
    QTest::newRow("I zero-filled") << QChar(u'I') << 0 << qint64(1) << "CH1 电平反转"
                                   << "0001";
    // A value outside the selector's list is still shown as a number and not dropped.
    QTest::newRow("K beyond its choices") << QChar(u'K') << 1 << qint64(2) << "CH2 输出反转"
                                          << "0002";
    QTest::newRow("J label") << QChar(u'J') << 2 << qint64(1) << "CH3 当前电平"
                             << "1";
    QTest::newRow("M named") << QChar(u'M') << 0 << qint64(2) << "CH1 信号源"
                             << "timer";
    // Where the choices are names, a number without one leaves the control as it was. An empty
    // expected text stands for that.
    QTest::newRow("M without a name") << QChar(u'M') << 1 << qint64(7) << "CH2 信号源"
                                      << "";
    QTest::newRow("N label") << QChar(u'N') << 0 << qint64(1) << "CH1 输出电平"
                             << "1";
    QTest::newRow("O wide") << QChar(u'O') << 0 << qint64(30000000) << "CH1 持续时间(us)"
                            << "30000000";
    QTest::newRow("P") << QChar(u'P') << 1 << qint64(700) << "CH2 延迟时间(us)"
                       << "700";
    QTest::newRow("R") << QChar(u'R') << 1 << qint64(1023) << "CH2 计数值"
                       << "1023";
    QTest::newRow("V named") << QChar(u'V') << 0 << qint64(0) << "CH1 触发源"
                             << "software";
    QTest::newRow("V without a name") << QChar(u'V') << 0 << qint64(2) << "CH1 触发源"
                                      << "";
    QTest::newRow("Y named") << QChar(u'Y') << 3 << qint64(1) << "CH4 触发边沿"
                             << "下降沿";
}

void AdvancedPanelTest::report_showsInItsControl()
{
    QFETCH(QChar, func);
    QFETCH(int, channel);
    QFETCH(qint64, value);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    // The table gives only an accessible name, so the kind of widget is found by trying each cast.
    // Anything that is neither a combo box nor a line edit must be a label, as the last cast is
    // used unchecked.
    const auto text_of = [this, &control] {
        if (auto *combo = qobject_cast<QComboBox *>(find_named<QWidget>(panel.get(), control)))
            return combo->currentText();
        if (auto *entry = qobject_cast<QLineEdit *>(find_named<QWidget>(panel.get(), control)))
            return entry->text();
        return qobject_cast<QLabel *>(find_named<QWidget>(panel.get(), control))->text();
    };
    // Read before the report, to give the rows with an empty expected text something to compare
    // with.
    const QString before = text_of();
    state->report_channel(func, channel, value);
    time.pass(clock);
    QCOMPARE(text_of(), shown.isEmpty() ? before : shown);
    // Filling a control from a report must not count as an operator's change and send the value
    // back.
    QVERIFY(sender.sent.isEmpty());
}

void AdvancedPanelTest::hiddenPage_showsWhatWasReportedWhenOpened()
{
    // Opened first so that the typed texts below go into a page that has already been shown once
    // and then left.
    tab(QStringLiteral("定时设置"));
    auto *duration = control<QLineEdit>(QStringLiteral("CH1 持续时间(us)"));
    auto *delay = control<QLineEdit>(QStringLiteral("CH1 延迟时间(us)"));
    duration->setText(QStringLiteral("123")); // typed, not sent
    delay->setText(QStringLiteral("456"));
    tab(QStringLiteral("触发设置"));

    state->report_channel(u'P', 0, 700);
    state->report_channel(u'R', 1, 9); // the burst and fan pages were never opened
    // Replaces the 9 before it; the page must show only the latest value when it is first opened.
    state->report_channel(u'R', 1, 10);
    state->report_global(u'F', 1);
    state->report_channel(u'G', 0, 42); // the open page shows at once
    time.pass(clock);
    // A report for a hidden page must not bring that page to the front.
    QCOMPARE(panel->tabText(panel->currentIndex()), QStringLiteral("触发设置"));
    QCOMPARE(control<QLineEdit>(QStringLiteral("CH1 去抖(ms)"))->text(), QStringLiteral("42"));

    tab(QStringLiteral("定时设置"));
    QCOMPARE(duration->text(), QStringLiteral("123")); // nothing reported: the typed text stays
    // The report came after 456 was typed, so it replaces that text, although the page was hidden
    // at the time.
    QCOMPARE(delay->text(), QStringLiteral("700"));
    tab(QStringLiteral("Burst设置"));
    QCOMPARE(control<QLineEdit>(QStringLiteral("CH2 计数值"))->text(), QStringLiteral("10"));
    tab(QStringLiteral("风扇"));
    QCOMPARE(control<QLabel>(QStringLiteral("风扇状态"))->text(), QStringLiteral("运行中"));

    // Shown once: a later edit is not overwritten when the page opens again.
    delay->setText(QStringLiteral("5"));
    // Leaving and returning opens the page again. If the 700 were still held as pending, it would
    // replace the 5.
    tab(QStringLiteral("触发设置"));
    tab(QStringLiteral("定时设置"));
    QCOMPARE(delay->text(), QStringLiteral("5"));
    QVERIFY(sender.sent.isEmpty());
}

void AdvancedPanelTest::readAllBrightness_isAskedOfTheOwner()
{
    // Attached before the click, since a spy records only signals emitted after it was created.
    QSignalSpy asked(panel.get(), &AdvancedPanel::read_all_brightness_requested);
    find_button(tab(QStringLiteral("系统管理")), QStringLiteral("读取全部亮度"))->click();
    QCOMPARE(asked.size(), 1);
    // The panel asks through its signal and sends no brightness frame itself, which leaves the
    // reading to whoever is connected.
    QVERIFY(sender.sent.isEmpty());
}

// Creates a full QApplication, which widgets require; the guiless variant would not do here.
QTEST_MAIN(AdvancedPanelTest)
#include "advanced_panel_test.moc"
