#include "console/panels/advanced_panel.h"
#include "console/panels/command_sender.h"
#include "console/parameters/parameter_set_panel.h"
#include "find_button.h"
#include "link/controller_link.h"
#include "panel_window.h"
#include "recording_dialogs.h"
#include "recording_link.h"
#include "window_view.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lc::console;
using namespace lc::link;
using namespace Qt::StringLiterals;

namespace {

// A controller that answers every frame from the event loop, as a port would, with the values the
// state already holds; functions listed in `silent` never answer, those listed in `refused` answer
// with an error reply for channel A, as the controller does for a value it does not know.
class AnsweringSender final : public CommandSender
{
public:
    explicit AnsweringSender(ControllerLink &link) : _link(link), _state(link.state()) {}

    bool is_connected() const override { return true; }
    void send_cmd(const QString &cmd) override
    {
        sent.append(cmd);
        if (silent.contains(cmd.at(1)))
            return;
        if (refused.contains(cmd.at(1))) {
            QTimer::singleShot(0, [this, cmd] { _link.receive(cmd.at(1) + u"AXXXX"_s); });
            return;
        }
        QTimer::singleShot(0, [this, cmd] {
            for (const ReportedValue &value : values_asked_by(cmd)) {
                if (value.channel < 0)
                    _state.report_global(value.func, _state.global_value(value.func).value_or(1));
                else
                    _state.report_channel(value.func, value.channel,
                                          _state.channel_value(value.func, value.channel).value_or(1));
            }
        });
    }
    bool send_unlogged(const QString &cmd) override
    {
        send_cmd(cmd);
        return true;
    }

    QString silent;
    QString refused;
    QStringList sent;

private:
    ControllerLink &_link;
    ControllerState &_state;
};

// Every parameter a file can hold, all set to 1 (a valid value of each), on a four-channel
// controller: 13 per channel and the fan, 53 rows.
constexpr int EVERY_ROW = 13 * CHANNEL_COUNT + 1;

void report_every_parameter(ControllerState &state)
{
    state.report_global(u'Z', CHANNEL_COUNT);
    state.report_global(u'F', 1);
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        for (const QChar func : PARAMETER_FUNCS)
            state.report_channel(func, channel, 1);
    }
}

// The panel alone, as the notebook holds it: half the window's default width.
struct Panel
{
    Panel() : sender(link), panel(sender, state, transfer, dialogs)
    {
        panel.resize(560, 320);
        panel.show();
        exposed = QTest::qWaitForWindowExposed(&panel);
    }

    QTableWidget *table() { return find_named<QTableWidget>(&panel, u"参数对比"_s); }
    QCheckBox *only_differences() { return find_named<QCheckBox>(&panel, u"只显示不同项"_s); }
    void click(const QString &text) { find_button(&panel, text)->click(); }

    // Loads a file holding the controller's values but for the given ones ("B.G" = channel B's
    // function G), which it sets to 0.
    void load_file_differing_in(const QStringList &changes)
    {
        ParameterSet set = from_state(state);
        for (const QString &change : changes)
            set.channels[change.at(0).unicode() - u'A'][change.at(2)] = 0;
        const QString path = dir.filePath(u"工位.json"_s);
        QCOMPARE(save_parameter_set(path, set, CHANNEL_COUNT, {}, QDateTime::currentDateTime()),
                 std::nullopt);
        dialogs.open_file_answer = path;
        click(u"载入参数…"_s);
    }

    // Each shown row as "channel parameter controller file result".
    QStringList rows()
    {
        QStringList shown;
        const QTableWidget *t = table();
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < t->columnCount(); ++c)
                cells << t->item(r, c)->text();
            shown << cells.join(u' ');
        }
        return shown;
    }

    QTemporaryDir dir;
    bool exposed = false;
    ControllerLink link{std::make_unique<RecordingLink>()};
    ControllerState &state = link.state();
    AnsweringSender sender;
    ParameterTransfer transfer{link,
                               [this](const QString &frame) {
                                   sender.send_cmd(frame);
                                   return std::optional<QString>();
                               },
                               report_failure_on_stderr};
    RecordingDialogs dialogs;
    ParameterSetPanel panel;
};

} // namespace

class ParameterSetPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void load_showsDifferencesAloneThenFirst_data();
    void load_showsDifferencesAloneThenFirst();
    void headers_readableBeforeAndAfterLoad();
    void readAll_silentFunctionsNamedAsParameters();
    void readAll_refusedFunctionNamedWithItsErrorReply();
    void saveFails_boxNamesThePath();
    void portLostMidWrite_endsAtOnceAndStatusAgrees();
};

void ParameterSetPanelTest::load_showsDifferencesAloneThenFirst_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("differing");

    // Scattered over the file, as a copied station's few changes are.
    QTest::newRow("seven of 53 differ")
        << QStringList{u"D.R"_s, u"A.L"_s, u"B.G"_s, u"C.T"_s, u"A.Y"_s, u"D.K"_s, u"B.O"_s}
        << QStringList{u"CH1(A) 亮度 (brightness) 1 0 不同"_s,
                       u"CH1(A) 触发边沿 (edge) falling rising 不同"_s,
                       u"CH2(B) 去抖(ms) (debounce_ms) 1 0 不同"_s,
                       u"CH2(B) 持续时间(us) (on_time_us) 1 0 不同"_s,
                       u"CH3(C) 模式 (mode) trigger steady 不同"_s,
                       u"CH4(D) 输出反转 (output_invert) true false 不同"_s,
                       u"CH4(D) 计数值 (burst_count) 1 0 不同"_s};
    QTest::newRow("nothing differs") << QStringList{} << QStringList{};
}

void ParameterSetPanelTest::load_showsDifferencesAloneThenFirst()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, differing);
    Panel p;
    report_every_parameter(p.state);
    QVERIFY(!p.only_differences()->isEnabled()); // nothing to filter before a file

    p.load_file_differing_in(changes);

    // With differences, they alone are shown at first; with none, the box would empty the table.
    QVERIFY(p.only_differences()->isEnabled());
    QCOMPARE(p.only_differences()->isChecked(), !differing.isEmpty());
    if (!differing.isEmpty())
        QCOMPARE(p.rows(), differing);
    // Every row on request, the differing ones first in the file's order.
    p.only_differences()->setChecked(false);
    const QStringList all = p.rows();
    QCOMPARE(all.size(), EVERY_ROW);
    QCOMPARE(all.mid(0, differing.size()), differing);
    for (const QString &row : all.mid(differing.size()))
        QVERIFY2(row.endsWith(u" 相同"_s), qPrintable(row));
    p.only_differences()->setChecked(true);
    QCOMPARE(p.rows(), differing);
}

void ParameterSetPanelTest::headers_readableBeforeAndAfterLoad()
{
    Panel p;
    QVERIFY(p.exposed);
    QHeaderView *header = p.table()->horizontalHeader();
    // Room for a text in a column: the header's and the cells' own margins come on top.
    const auto fits = [header](int column, const QString &text, const QFontMetrics &metrics) {
        return header->sectionSize(column) >= metrics.horizontalAdvance(text) + 8;
    };
    for (int c = 0; c < header->count(); ++c) {
        const QString label = p.table()->horizontalHeaderItem(c)->text();
        QVERIFY2(fits(c, label, header->fontMetrics()), qPrintable(label));
    }

    report_every_parameter(p.state);
    p.load_file_differing_in({u"A.L"_s});
    p.only_differences()->setChecked(false);

    for (int c = 0; c < header->count(); ++c) {
        const QString label = p.table()->horizontalHeaderItem(c)->text();
        QVERIFY2(fits(c, label, header->fontMetrics()), qPrintable(label));
        for (int r = 0; r < p.table()->rowCount(); ++r) {
            const QString text = p.table()->item(r, c)->text();
            QVERIFY2(fits(c, text, p.table()->fontMetrics()), qPrintable(label + u": "_s + text));
        }
    }
}

void ParameterSetPanelTest::readAll_silentFunctionsNamedAsParameters()
{
    Panel p;
    p.state.report_global(u'Z', CHANNEL_COUNT);
    p.sender.silent = u"KY"_s;
    QSignalSpy messages(&p.panel, &ParameterSetPanel::status_message);

    p.click(u"读取全部参数"_s);

    QTRY_VERIFY(!messages.isEmpty() && messages.constLast().constFirst().toString().startsWith(u"已读取"_s));
    QVERIFY(p.sender.sent.contains(u"SKABCD#"_s));
    // Z, fifteen per-channel functions and the fan, less K and Y on four channels.
    QCOMPARE(messages.constLast().constFirst().toString(),
             u"已读取 54 项; 未应答: 输出反转 (SKABCD#)、触发边沿 (SYABCD#)"_s);
}

void ParameterSetPanelTest::readAll_refusedFunctionNamedWithItsErrorReply()
{
    Panel p;
    p.state.report_global(u'Z', CHANNEL_COUNT);
    p.sender.refused = u"K"_s;
    p.sender.silent = u"Y"_s;
    QSignalSpy messages(&p.panel, &ParameterSetPanel::status_message);

    p.click(u"读取全部参数"_s);

    QTRY_VERIFY(!messages.isEmpty() && messages.constLast().constFirst().toString().startsWith(u"已读取"_s));
    // The refusal is told apart from the silence of Y, and the read goes on after it.
    QCOMPARE(messages.constLast().constFirst().toString(),
             u"已读取 54 项; 拒绝: 输出反转 KAXXXX; 未应答: 触发边沿 (SYABCD#)"_s);
    QCOMPARE(p.sender.sent.constLast(), u"SF#"_s);
}

void ParameterSetPanelTest::saveFails_boxNamesThePath()
{
    Panel p;
    p.state.report_channel(u'L', 0, 200);
    const QString path = p.dir.filePath(u"没有的 文件夹/参数.json"_s);
    p.dialogs.save_answer = path;

    p.click(u"保存参数…"_s);

    QCOMPARE(p.dialogs.boxes.size(), 1);
    const RecordingDialogs::Box box = p.dialogs.boxes.constFirst();
    QCOMPARE(box.kind, u"error"_s);
    QCOMPARE(box.title, u"保存失败"_s);
    const QString head = u"无法写入文件:\n"_s + path + u'\n';
    QVERIFY2(box.text.startsWith(head), qPrintable(box.text));
    QVERIFY2(!box.text.sliced(head.size()).trimmed().isEmpty(), qPrintable(box.text)); // the system's reason
}

void ParameterSetPanelTest::portLostMidWrite_endsAtOnceAndStatusAgrees()
{
    PanelWindow w;
    w.connect();
    w.deliver({u"Z0004"_s});
    auto *notebook = w.app->findChild<AdvancedPanel *>();
    notebook->setCurrentIndex(notebook->count() - 1); // the tab builds its controls when opened
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"工位.json"_s);
    ParameterSet file;
    file.channels[0] = {{u'L', 10}, {u'G', 20}};
    QCOMPARE(save_parameter_set(path, file, CHANNEL_COUNT, {}, QDateTime::currentDateTime()), std::nullopt);
    w.dialogs.open_file_answer = path;
    w.button(u"载入参数…"_s)->click();
    w.button(u"写入控制器"_s)->click();
    QTRY_COMPARE(w.link->sent, QStringList{u"SLA0010#"_s});

    w.link->fail(u"Input/output error (ResourceError)"_s);
    // The link's report comes from the event loop; the frame in flight is not waited for.
    QCoreApplication::processEvents();

    // Said in our words; the system's reason only as the box's last line.
    const QString stopped = u"写入中断: 串口已丢失"_s;
    QCOMPARE(message_text(*w.app), stopped);
    QCOMPARE(w.dialogs.boxes.size(), 1);
    QCOMPARE(
        w.dialogs.boxes.constFirst().text,
        stopped +
            u"\n已写入: SLA0010#\n未写入: SGA0020#\n系统给出的原因: Input/output error (ResourceError)"_s);
    // The connection is still the operator's to end, and no longer claims a working port.
    QCOMPARE(status_text(*w.app), u"串口已丢失: COM3 @ 115200"_s);
    QVERIFY(w.button(u"断开"_s));
    QCOMPARE(w.link->sent, QStringList{u"SLA0010#"_s});
    w.button(u"断开"_s)->click();
    QCOMPARE(status_text(*w.app), u"未连接"_s);
}

QTEST_MAIN(ParameterSetPanelTest)
#include "parameter_set_panel_test.moc"
