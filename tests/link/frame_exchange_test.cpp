/*
 * Runs one frame through an exchange over a recording link and checks how it ends. The frame goes
 * out first, then the row's reads are delivered one by one, and the event loop turns until the
 * result callback has fired. The time-out is chosen per row: very long where the answer itself
 * must end the exchange, short where the exchange may run until time is up.
 */
#include "link/controller_link.h"
#include "link/frame_exchange.h"
#include "recording_link.h"

#include <QTest>

#include <memory>
#include <optional>

using namespace lc::link;

namespace {

// Ends the process at once, so a failing handler cannot be mistaken for a silent controller.
void fail_at_once() noexcept
{
    qFatal("an exchange's handler failed");
}

// Long enough that an exchange ending at once never reaches it within the wait below.
constexpr int NEVER_MS = 60000;
constexpr int SHORT_MS = 100;
// Must lie between the two time-outs: 100 ms runs out well within it, while an exchange that
// wrongly waits for 60000 ms fails the test.
constexpr int WAIT_MS = 5000;

QString outcome_name(FrameExchange::Outcome outcome)
{
    switch (outcome) {
    case FrameExchange::Outcome::Answered:
        return QStringLiteral("answered");
    case FrameExchange::Outcome::Silent:
        return QStringLiteral("silent");
    case FrameExchange::Outcome::Refused:
        return QStringLiteral("refused");
    case FrameExchange::Outcome::PortLost:
        return QStringLiteral("port lost");
    }
    // The switch has no default, so a compiler can warn about an unhandled outcome. The empty name
    // matches no row.
    return {};
}

} // namespace

class FrameExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void run_endsAsTheAnswerSays_data();
    void run_endsAsTheAnswerSays();
};

void FrameExchangeTest::run_endsAsTheAnswerSays_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("reads"); // what the controller sends back, read by read
    QTest::addColumn<bool>("atOnce");       // ends before its time-out runs out
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("refusal"); // the error reply that ended it, as received

    // clang-format off
    QTest::newRow("channel read") << "SLA#" << QStringList{"LA0255"} << true << "answered" << "";
    QTest::newRow("bare read of every channel's current") << "SQ#"
        << QStringList{"QA0123B0456", "C0789D3300"} << true << "answered" << "";
    // A false atOnce only selects the short time-out; the test does not check that the exchange
    // really waited for it.
    QTest::newRow("store answered") << "SU0000#" << QStringList{"U0000"} << false << "answered" << "";
    QTest::newRow("software trigger answered") << "SXA0001#" << QStringList{"XA0001"}
        << false << "answered" << "";
    QTest::newRow("store unanswered") << "SU0000#" << QStringList{} << false << "silent" << "";
    // Line ends alone do not count as an answer.
    QTest::newRow("store, line ends only") << "SU0000#" << QStringList{"\r\n"} << false << "silent" << "";
    QTest::newRow("store refused") << "SU0002#" << QStringList{"UXXXX"} << true << "refused" << "UXXXX";
    QTest::newRow("channel refused") << "SLA0300#" << QStringList{"LAXXXX"} << true << "refused" << "LAXXXX";
    // A good reply to another function neither ends the exchange nor hides the refusal that
    // follows.
    QTest::newRow("mode refused after an earlier reply") << "ST0009#" << QStringList{"LA0255", "TXXXX"}
        << true << "refused" << "TXXXX";
    QTest::newRow("fan refused in the same read as a reply") << "SF0002#" << QStringList{"LA0010FXXXX"}
        << true << "refused" << "FXXXX";
    QTest::newRow("count refused after a stray letter") << "SZ#" << QStringList{"S", "ZXXXX"}
        << true << "refused" << "ZXXXX";
    // The reply belongs to L, not E, so the exchange stays unanswered until the time-out.
    QTest::newRow("function the controller lacks") << "SE#" << QStringList{"LA0255"}
        << false << "silent" << "";
    // clang-format on
}

void FrameExchangeTest::run_endsAsTheAnswerSays()
{
    QFETCH(QString, frame);
    QFETCH(QStringList, reads);
    QFETCH(bool, atOnce);
    QFETCH(QString, outcome);
    QFETCH(QString, refusal);

    auto owned = std::make_unique<RecordingLink>();
    // Taken before ownership moves into the link; it stays valid as long as the link keeps the
    // port.
    RecordingLink &port = *owned;
    ControllerLink link(std::move(owned), fail_at_once);
    QVERIFY(link.open(QStringLiteral("P"), 115200).ok);
    FrameExchange exchange(
        link, [&link](const QString &sent) { return link.try_send(sent); }, fail_at_once);
    exchange.set_timeout(atOnce ? NEVER_MS : SHORT_MS);

    std::optional<FrameExchange::Result> result;
    exchange.run(frame, [&result](const FrameExchange::Result &done) { result = done; });
    for (const QString &read : reads)
        port.deliver(read);

    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), WAIT_MS);
    QCOMPARE(port.sent, QStringList{frame});
    QCOMPARE(outcome_name(result->outcome), outcome);
    // Without a refusal this compares an empty string, which is what the other rows expect.
    QCOMPARE(result->refusal ? result->refusal->text : QString(), refusal);
    if (result->outcome == FrameExchange::Outcome::Answered)
        QVERIFY(result->missing.isEmpty());
}

QTEST_GUILESS_MAIN(FrameExchangeTest)
#include "frame_exchange_test.moc"
