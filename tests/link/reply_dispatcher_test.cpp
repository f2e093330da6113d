#include "link/reply_dispatcher.h"

#include <QTest>

using namespace lc::link;

namespace {

// Writes every call as one line, so a row lists the calls in the order they were made.
class RecordingTargets : public ReplyTargets
{
public:
    QStringList calls;

    int channel_count() const override { return 4; }
    void set_brightness(int idx, qint64 value) override { record(u"brightness", idx, value); }
    void set_on(int idx, bool on) override { record(u"on", idx, on ? u"true" : u"false"); }
    void set_mode(int idx, qint64 mode) override { record(u"mode", idx, mode); }
    void set_global_mode(const QString &mode_name) override
    {
        calls << QStringLiteral("global %1").arg(mode_name);
    }
    void set_fan(bool on) override
    {
        calls << (on ? QStringLiteral("fan true") : QStringLiteral("fan false"));
    }
    void backfill(QChar func, int idx, qint64 value) override
    {
        record(QStringLiteral("backfill %1").arg(func), idx, value);
    }
    void set_mv(int idx, qint64 mv) override { record(u"mv", idx, mv); }

private:
    template <typename Value> void record(QStringView what, int idx, const Value &value)
    {
        calls << QStringLiteral("%1 %2 %3").arg(what).arg(idx).arg(value);
    }
};

} // namespace

class ReplyDispatcherTest : public QObject
{
    Q_OBJECT

private slots:
    void segmentIn_callsOut_data();
    void segmentIn_callsOut();
};

void ReplyDispatcherTest::segmentIn_callsOut_data()
{
    QTest::addColumn<QString>("segment");
    QTest::addColumn<QStringList>("calls");

    const QStringList all_mode_1{"mode 0 1", "mode 1 1", "mode 2 1", "mode 3 1"};

    // clang-format off
    QTest::newRow("L four channels") << "LA0100B0080C0255D0010"
        << QStringList{"brightness 0 100", "brightness 1 80", "brightness 2 255", "brightness 3 10"};
    QTest::newRow("L eight digits passed on") << "LA01000200" << QStringList{"brightness 0 1000200"};
    QTest::newRow("W on and off") << "WA0000B0001" << QStringList{"on 0 true", "on 1 false"};
    QTest::newRow("W five digits is off") << "WA00000" << QStringList{"on 0 false"};
    QTest::newRow("T global named") << "T0002"
        << QStringList{"global 频闪", "mode 0 2", "mode 1 2", "mode 2 2", "mode 3 2"};
    QTest::newRow("T global unnamed") << "T0007" << QStringList{};
    QTest::newRow("T four equal") << "TA0001B0001C0001D0001" << all_mode_1 + QStringList{"global 触发"};
    QTest::newRow("T four differing") << "TA0001B0002C0001D0001"
        << QStringList{"mode 0 1", "mode 1 2", "mode 2 1", "mode 3 1"};
    QTest::newRow("T first half of a cut reply") << "TA0001B0001" << QStringList{"mode 0 1", "mode 1 1"};
    QTest::newRow("T second half of a cut reply") << "TC0001D0001" << QStringList{"mode 2 1", "mode 3 1"};
    QTest::newRow("T four equal unnamed") << "TA0005B0005C0005D0005"
        << QStringList{"mode 0 5", "mode 1 5", "mode 2 5", "mode 3 5"};
    QTest::newRow("F on") << "F0001" << QStringList{"fan true"};
    QTest::newRow("F off") << "F0000" << QStringList{"fan false"};
    QTest::newRow("F per channel") << "FA0001" << QStringList{};
    QTest::newRow("Q four channels") << "QA0123B0456C0789D3300"
        << QStringList{"mv 0 123", "mv 1 456", "mv 2 789", "mv 3 3300"};
    QTest::newRow("G backfill") << "GA0100" << QStringList{"backfill G 0 100"};
    QTest::newRow("O eight digits backfill") << "OA30000000" << QStringList{"backfill O 0 30000000"};
    QTest::newRow("Y channel D backfill") << "YD0001" << QStringList{"backfill Y 3 1"};
    QTest::newRow("M several channels") << "MA0003C0002" << QStringList{"backfill M 0 3", "backfill M 2 2"};
    QTest::newRow("G global") << "G0100" << QStringList{};
    QTest::newRow("X not parsed") << "XA0001" << QStringList{};
    QTest::newRow("Z not parsed") << "Z0004" << QStringList{};
    QTest::newRow("function code alone") << "L" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    // clang-format on
}

void ReplyDispatcherTest::segmentIn_callsOut()
{
    QFETCH(QString, segment);
    QFETCH(QStringList, calls);

    RecordingTargets targets;
    ReplyDispatcher dispatcher(targets);
    dispatcher._apply_response(segment);
    QCOMPARE(targets.calls, calls);
}

QTEST_GUILESS_MAIN(ReplyDispatcherTest)
#include "reply_dispatcher_test.moc"
