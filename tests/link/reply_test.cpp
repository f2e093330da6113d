/*
 * Runs whole segments through reply_from_segment and compares the outcome as one line of text.
 * Each data row pairs a segment with the line typed_content should build from it, or with an empty
 * line where the segment must be refused.
 */
#include "link/reply.h"
#include "typed_reply.h"

#include <QTest>

using namespace lc::link;

class ReplyTest : public QObject
{
    Q_OBJECT

private slots:
    void segment_givesTypedReplyOrNothing_data();
    void segment_givesTypedReplyOrNothing();
};

void ReplyTest::segment_givesTypedReplyOrNothing_data()
{
    QTest::addColumn<QString>("segment");
    QTest::addColumn<QString>("typed"); // empty: no reply

    // clang-format off
    QTest::newRow("four channels") << "LA0100B0080C0255D0010" << "L A=100/4 B=80/4 C=255/4 D=10/4";
    QTest::newRow("channels in the order sent") << "MC0002A0003" << "M C=2/4 A=3/4";
    QTest::newRow("eight-digit group") << "OD30000000" << "O D=30000000/8";
    // Both values are 0, so only the digit counts, 5 and 4, show that the parser keeps the width
    // as well as the number.
    QTest::newRow("digit count kept") << "WA00000B0000" << "W A=0/5 B=0/4";
    QTest::newRow("global") << "T0002" << "T =2";
    QTest::newRow("global zero") << "F0000" << "F =0";
    // Five digits are refused here, though channel A takes five in the "digit count kept" row.
    QTest::newRow("global of five digits") << "T00012" << "";
    QTest::newRow("global of three digits") << "T001" << "";
    QTest::newRow("global then group") << "L0100A0100" << "";
    QTest::newRow("group of three digits") << "LA010" << "";
    QTest::newRow("group of nine digits") << "OA123456789" << "";
    QTest::newRow("letter without digits") << "LA0100B" << "";
    QTest::newRow("channel E") << "LE0100" << "";
    QTest::newRow("trailing space") << "LA0100 " << "";
    QTest::newRow("lower-case code") << "lA0100" << "";
    QTest::newRow("digit for a code") << "00001" << "";
    QTest::newRow("error reply") << "LAXXXX" << "";
    QTest::newRow("code alone") << "L" << "";
    QTest::newRow("empty") << "" << "";
    // clang-format on
}

void ReplyTest::segment_givesTypedReplyOrNothing()
{
    QFETCH(QString, segment);
    QFETCH(QString, typed);

    const std::optional<Reply> reply = reply_from_segment(segment);
    // A null string compares equal to an empty one, so a refused segment matches an empty cell. A
    // reply cannot pass for it, since its line starts with the function code.
    QCOMPARE(reply ? typed_content(*reply) : QString(), typed);
    if (reply)
        QCOMPARE(reply->text, segment);
}

QTEST_GUILESS_MAIN(ReplyTest)
#include "reply_test.moc"
