/*
 * Feeds parsed replies into a ReplyDispatcher and compares the reports that a ControllerState then
 * makes, in order, with the expected lines. A row lists reply segments, which are parsed one at a
 * time and applied to the same state, so it can show what carries over from one reply to the next.
 * The recorder is set up before the first reply, since it collects lines as the state reports
 * them.
 */
#include "link/controller_state.h"
#include "link/reply_dispatcher.h"
#include "state_recorder.h"

#include <QTest>

using namespace lc::link;

class ReplyDispatcherTest : public QObject
{
    Q_OBJECT

private slots:
    void repliesIn_stateReportsOut_data();
    void repliesIn_stateReportsOut();
};

void ReplyDispatcherTest::repliesIn_stateReportsOut_data()
{
    QTest::addColumn<QStringList>("segments");
    QTest::addColumn<QStringList>("reports");

    const QStringList all_modes_1{"T[0]=1", "T[1]=1", "T[2]=1", "T[3]=1"};

    // clang-format off
    QTest::newRow("L four channels") << QStringList{"LA0100B0080C0255D0010"}
        << QStringList{"L[0]=100", "L[1]=80", "L[2]=255", "L[3]=10"};
    QTest::newRow("L eight digits passed on") << QStringList{"LA01000200"} << QStringList{"L[0]=1000200"};
    QTest::newRow("W on and off") << QStringList{"WA0000B0001"} << QStringList{"W[0]=0", "W[1]=1"};
    // Only exactly four zeros mean on, reported as 0. One zero more, or another number such as
    // 0002, is reported as 1, so the digit count matters as well as the value.
    QTest::newRow("W five zeros is off") << QStringList{"WA00000"} << QStringList{"W[0]=1"};
    QTest::newRow("W any other digits is off") << QStringList{"WC0002"} << QStringList{"W[2]=1"};
    // A global mode is reported first for the controller and then for the four channels. A number
    // without a name, such as 7, reports nothing at all.
    QTest::newRow("T global named") << QStringList{"T0002"}
        << QStringList{"T=2", "T[0]=2", "T[1]=2", "T[2]=2", "T[3]=2"};
    QTest::newRow("T global unnamed") << QStringList{"T0007"} << QStringList{};
    // Four equal channel modes in one reply also yield the global T, after the channel lines. It
    // is left out when one differs, when the number has no name, as with 5, or when the channels
    // arrive over two replies.
    QTest::newRow("T four equal") << QStringList{"TA0001B0001C0001D0001"} << all_modes_1 + QStringList{"T=1"};
    QTest::newRow("T four differing") << QStringList{"TA0001B0002C0001D0001"}
        << QStringList{"T[0]=1", "T[1]=2", "T[2]=1", "T[3]=1"};
    QTest::newRow("T four equal unnamed") << QStringList{"TA0005B0005C0005D0005"}
        << QStringList{"T[0]=5", "T[1]=5", "T[2]=5", "T[3]=5"};
    QTest::newRow("T cut into two replies") << QStringList{"TA0001B0001", "TC0001D0001"} << all_modes_1;
    QTest::newRow("F on") << QStringList{"F0001"} << QStringList{"F=1"};
    QTest::newRow("F off") << QStringList{"F0000"} << QStringList{"F=0"};
    QTest::newRow("F per channel") << QStringList{"FA0001"} << QStringList{};
    QTest::newRow("Z global") << QStringList{"Z0004"} << QStringList{"Z=4"};
    QTest::newRow("Z per channel") << QStringList{"ZA0004"} << QStringList{};
    QTest::newRow("Q four channels") << QStringList{"QA0123B0456C0789D3300"}
        << QStringList{"Q[0]=123", "Q[1]=456", "Q[2]=789", "Q[3]=3300"};
    QTest::newRow("O eight digits") << QStringList{"OA30000000"} << QStringList{"O[0]=30000000"};
    QTest::newRow("M channels in the order sent") << QStringList{"MC0002A0003"} << QStringList{"M[2]=2", "M[0]=3"};
    QTest::newRow("L global") << QStringList{"L0100"} << QStringList{};
    QTest::newRow("X groups") << QStringList{"XA0001"} << QStringList{};
    QTest::newRow("U global") << QStringList{"U0001"} << QStringList{};
    // clang-format on

    // The functions with no rule of their own: every group reported as it is, a global reply ignored.
    for (const QChar func : QStringLiteral("GHIJKMNOPRVY")) {
        QTest::addRow("%c per channel", func.toLatin1())
            << QStringList{func + QStringLiteral("A0100")} << QStringList{func + QStringLiteral("[0]=100")};
        QTest::addRow("%c global", func.toLatin1())
            << QStringList{func + QStringLiteral("0100")} << QStringList{};
    }
}

void ReplyDispatcherTest::repliesIn_stateReportsOut()
{
    QFETCH(QStringList, segments);
    QFETCH(QStringList, reports);

    ControllerState state;
    const StateRecorder recorder(state);
    ReplyDispatcher dispatcher(state);
    // A segment that does not parse makes value() throw, so a row expecting no reports still
    // proves that the reply was read and then ignored.
    for (const QString &segment : segments)
        dispatcher._apply_response(reply_from_segment(segment).value());
    QCOMPARE(recorder.lines, reports);
}

QTEST_GUILESS_MAIN(ReplyDispatcherTest)
#include "reply_dispatcher_test.moc"
