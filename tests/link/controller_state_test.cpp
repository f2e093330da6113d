/*
 * Checks which reports the controller state keeps and which signals it emits for them. Most rows
 * write reports in the recorder's own notation, so the same strings serve as input, as expected
 * signals and as expected contents. The error-reply rows instead go the way of received text: the
 * reassembler cuts it into replies and the dispatcher applies them to the state. In each test the
 * recorder must exist before the step under test, because it notes only what is emitted while it
 * is attached.
 */
#include "link/controller_state.h"
#include "link/reply_dispatcher.h"
#include "link/reply_reassembler.h"
#include "state_recorder.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <vector>

using namespace lc::link;

namespace {

// Every value the state knows, in the recorder's notation ("L[0]=100", "T=2"); unknown ones left out.
QStringList known_values(const ControllerState &state)
{
    // Channel values come first and globals last, whatever order they were reported in, so
    // expected lists must follow this order.
    QStringList known;
    for (const QChar func : ControllerState::CHANNEL_FUNCS) {
        for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
            if (const auto value = state.channel_value(func, channel))
                known << QStringLiteral("%1[%2]=%3").arg(func).arg(channel).arg(*value);
        }
    }
    for (const QChar func : ControllerState::GLOBAL_FUNCS) {
        if (const auto value = state.global_value(func))
            known << QStringLiteral("%1=%2").arg(func).arg(*value);
    }
    return known;
}

// Reports a value written as the recorder writes it: "L[0]=100" for a channel, "T=2" for a global.
void report(ControllerState &state, const QString &step)
{
    // "L[0]=100" captures L, 0 and 100, while "T=2" leaves the second group uncaptured. The minus
    // sign is allowed so that a row can report channel -1.
    static const QRegularExpression form(QStringLiteral("^(.)(?:\\[(-?\\d+)\\])?=(-?\\d+)$"));
    const QRegularExpressionMatch match = form.match(step);
    // On failure this returns from the helper alone; the test is marked failed but its remaining
    // steps still run.
    QVERIFY2(match.hasMatch(), qPrintable(step));
    const QChar func = match.captured(1).front();
    const qint64 value = match.captured(3).toLongLong();
    if (match.hasCaptured(2))
        state.report_channel(func, match.captured(2).toInt(), value);
    else
        state.report_global(func, value);
}

} // namespace

class ControllerStateTest : public QObject
{
    Q_OBJECT

private slots:
    void reportOneValue_keepsItAndNothingElse_data();
    void reportOneValue_keepsItAndNothingElse();
    void reports_emitChangedOnlyForNewValues_data();
    void reports_emitChangedOnlyForNewValues();
    void errorReplies_changeNothing_data();
    void errorReplies_changeNothing();
};

void ControllerStateTest::reportOneValue_keepsItAndNothingElse_data()
{
    QTest::addColumn<QString>("step");

    // One row for each pair of function and channel, such as L on channel 0 with the step
    // "L[0]=20000039".
    for (const QChar func : ControllerState::CHANNEL_FUNCS) {
        for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
            QTest::addRow("%c%c", func.toLatin1(), channel_letter(channel).toLatin1())
                << QStringLiteral("%1[%2]=20000039").arg(func).arg(channel);
    }
    for (const QChar func : ControllerState::GLOBAL_FUNCS)
        QTest::addRow("%c global", func.toLatin1()) << QStringLiteral("%1=2").arg(func);
}

void ControllerStateTest::reportOneValue_keepsItAndNothingElse()
{
    QFETCH(QString, step);

    ControllerState state;
    const StateRecorder recorder(state, StateRecorder::Changes::Record);
    QCOMPARE(known_values(state), QStringList());
    report(state, step);
    // Comparing the whole list also proves that no other function or channel took the value.
    QCOMPARE(known_values(state), QStringList{step});
    // The change signal comes before the plain one, and a first value raises both.
    QCOMPARE(recorder.lines, QStringList({QStringLiteral("changed ") + step, step}));
}

void ControllerStateTest::reports_emitChangedOnlyForNewValues_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("signals_");
    QTest::addColumn<QStringList>("known");

    // clang-format off
    QTest::newRow("same value again") << QStringList{"L[0]=5", "L[0]=5"}
        << QStringList{"changed L[0]=5", "L[0]=5", "L[0]=5"} << QStringList{"L[0]=5"};
    QTest::newRow("other value") << QStringList{"L[0]=5", "L[0]=6"}
        << QStringList{"changed L[0]=5", "L[0]=5", "changed L[0]=6", "L[0]=6"} << QStringList{"L[0]=6"};
    // A change is judged against the latest value, not against all values seen: 5, 6, 5 gives
    // three changes.
    QTest::newRow("back to the first value") << QStringList{"Q[3]=5", "Q[3]=6", "Q[3]=5"}
        << QStringList{"changed Q[3]=5", "Q[3]=5", "changed Q[3]=6", "Q[3]=6", "changed Q[3]=5", "Q[3]=5"}
        << QStringList{"Q[3]=5"};
    // Zero is a known value, distinct from unknown. A state that started out at zero would miss
    // this change.
    QTest::newRow("zero when unknown") << QStringList{"W[1]=0"}
        << QStringList{"changed W[1]=0", "W[1]=0"} << QStringList{"W[1]=0"};
    QTest::newRow("same value on another channel") << QStringList{"O[0]=7", "O[1]=7"}
        << QStringList{"changed O[0]=7", "O[0]=7", "changed O[1]=7", "O[1]=7"} << QStringList{"O[0]=7", "O[1]=7"};
    // T is kept both as a global and per channel, and neither hides a change in the other. The
    // known list has T[0] first although T was reported first.
    QTest::newRow("same value as the global") << QStringList{"T=1", "T[0]=1"}
        << QStringList{"changed T=1", "T=1", "changed T[0]=1", "T[0]=1"} << QStringList{"T[0]=1", "T=1"};
    QTest::newRow("global same value again") << QStringList{"F=1", "F=1"}
        << QStringList{"changed F=1", "F=1", "F=1"} << QStringList{"F=1"};
    QTest::newRow("global other value") << QStringList{"Z=4", "Z=2"}
        << QStringList{"changed Z=4", "Z=4", "changed Z=2", "Z=2"} << QStringList{"Z=2"};
    // From here on the reports are refused: they store nothing and emit neither signal. Valid
    // channels run from 0 to 3, so 4 is the first one past the end.
    QTest::newRow("channel 4") << QStringList{"L[4]=5"} << QStringList{} << QStringList{};
    QTest::newRow("channel -1") << QStringList{"L[-1]=5"} << QStringList{} << QStringList{};
    QTest::newRow("channel of a global function") << QStringList{"F[0]=1"} << QStringList{} << QStringList{};
    QTest::newRow("global of a channel function") << QStringList{"L=5"} << QStringList{} << QStringList{};
    // X and U belong to neither list of kept functions, so both the channel and the global form
    // are dropped.
    QTest::newRow("function not kept") << QStringList{"X[0]=1", "U=1"} << QStringList{} << QStringList{};
    QTest::newRow("lower-case function") << QStringList{"l[0]=1"} << QStringList{} << QStringList{};
    // clang-format on
}

void ControllerStateTest::reports_emitChangedOnlyForNewValues()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, signals_);
    QFETCH(QStringList, known);

    ControllerState state;
    const StateRecorder recorder(state, StateRecorder::Changes::Record);
    for (const QString &step : steps)
        report(state, step);
    QCOMPARE(recorder.lines, signals_);
    QCOMPARE(known_values(state), known);
}

void ControllerStateTest::errorReplies_changeNothing_data()
{
    QTest::addColumn<QString>("received");

    QTest::newRow("LAXXXX") << QStringLiteral("LAXXXX");
    QTest::newRow("FAXXXX") << QStringLiteral("FAXXXX");
    QTest::newRow("FXXXX") << QStringLiteral("FXXXX");
    QTest::newRow("TXXXX") << QStringLiteral("TXXXX");
    QTest::newRow("WAXXXX") << QStringLiteral("WAXXXX");
    QTest::newRow("OAXXXX") << QStringLiteral("OAXXXX");
    QTest::newRow("ZXXXX") << QStringLiteral("ZXXXX");
    // Starts with a channel letter instead of a function letter, and arrives right after the L
    // reply that the test feeds in first.
    QTest::newRow("BXXXX after a reply") << QStringLiteral("BXXXX");
}

void ControllerStateTest::errorReplies_changeNothing()
{
    QFETCH(QString, received);

    ControllerState state;
    ReplyDispatcher dispatcher(state);
    std::vector<std::function<void()>> holds;
    // The reassembler hands over a delay and a callback. The delay is ignored and the callback is
    // stored, so the test decides when it runs and needs no event loop.
    ReplyReassembler reassembler(
        [&](const Reply &reply) { dispatcher._apply_response(reply); },
        [&](int, std::function<void()> callback) { holds.push_back(std::move(callback)); });
    // Fills the state with good values first, so that an error reply that overwrote or cleared one
    // would show up against the snapshot.
    reassembler.append(QStringLiteral("T0002F0001Z0004LA0100B0080C0255D0010"));
    const QStringList before = known_values(state);

    const StateRecorder recorder(state, StateRecorder::Changes::Record);
    reassembler.append(received);
    // The exchange empties the list before the loop, so a callback that asks for another hold does
    // not grow the vector being walked.
    for (const auto &callback : std::exchange(holds, {}))
        callback();
    QCOMPARE(recorder.lines, QStringList());
    QCOMPARE(known_values(state), before);
}

QTEST_GUILESS_MAIN(ControllerStateTest)
#include "controller_state_test.moc"
