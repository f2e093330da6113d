/*
 * Feeds consecutive port reads to one scanner and joins what each call returns. Because the
 * scanner lives through the whole row, the rows can show both that unfinished text is carried over
 * to the next read and that an error already given is not given again.
 */
#include "link/error_reply_scanner.h"

#include <QTest>

using namespace lc::link;

class ErrorReplyScannerTest : public QObject
{
    Q_OBJECT

private slots:
    void reads_giveErrorRepliesInOrder_data();
    void reads_giveErrorRepliesInOrder();
};

void ErrorReplyScannerTest::reads_giveErrorRepliesInOrder_data()
{
    QTest::addColumn<QStringList>("reads"); // consecutive reads of the port
    QTest::addColumn<QStringList>("errors");

    // clang-format off
    QTest::newRow("channel refused") << QStringList{"LAXXXX"} << QStringList{"LAXXXX"};
    QTest::newRow("groups carried out before the fault") << QStringList{"LA0100BXXXX"} << QStringList{"LA0100BXXXX"};
    QTest::newRow("global refused") << QStringList{"ZXXXX"} << QStringList{"ZXXXX"};
    // X is a function letter too, so five of them read as one letter followed by the four-letter
    // mark.
    QTest::newRow("software trigger refused") << QStringList{"XXXXX"} << QStringList{"XXXXX"};
    QTest::newRow("after a good reply") << QStringList{"T0001LBXXXX"} << QStringList{"LBXXXX"};
    // The mark is complete only with the third read, and the error then includes the good group
    // LA0100 from before the split.
    QTest::newRow("split in the mark") << QStringList{"LA01", "00BXX", "XX"} << QStringList{"LA0100BXXXX"};
    QTest::newRow("noise around") << QStringList{"\r\n#~GCXXXX ab"} << QStringList{"GCXXXX"};
    QTest::newRow("two in one read") << QStringList{"LAXXXXWBXXXX"} << QStringList{"LAXXXX", "WBXXXX"};
    QTest::newRow("each reported once") << QStringList{"LAXXXX", "T0001"} << QStringList{"LAXXXX"};
    QTest::newRow("good replies only") << QStringList{"LA0100B0080", "T0002"} << QStringList{};
    // Digits alone before the mark name no function or channel, so nothing is reported.
    QTest::newRow("mark without a code") << QStringList{"0100XXXX"} << QStringList{};
    // clang-format on
}

void ErrorReplyScannerTest::reads_giveErrorRepliesInOrder()
{
    QFETCH(QStringList, reads);
    QFETCH(QStringList, errors);

    ErrorReplyScanner scanner;
    QStringList found;
    for (const QString &read : reads)
        found += scanner.take(read);
    QCOMPARE(found, errors);
}

QTEST_GUILESS_MAIN(ErrorReplyScannerTest)
#include "error_reply_scanner_test.moc"
