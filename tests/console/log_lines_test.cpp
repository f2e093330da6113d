/*
 * Fills LogLines through append, then edits, snapshots, trims and clears it, checking that the
 * text comes back by line, as one QString and as UTF-8 bytes on a device. Each test or data row
 * builds its own log, so none depends on another. Reads by line index and reads through a snapshot
 * are compared separately, because an edit made with replace has to show up in both.
 */
#include "console/log/log_lines.h"

#include <QBuffer>
#include <QTest>

using lc::console::LogLines;

class LogLinesTest : public QObject
{
    Q_OBJECT

private slots:
    void append_keepsEveryLineExactly_data();
    void append_keepsEveryLineExactly();
    void manyLines_acrossChunks_readBackExactly();
    void replace_standsForTheLineEverywhere();
    void replace_keepsOneLine();
    void trimmedSnapshot_dropsTrailingWhiteSpaceOnly_data();
    void trimmedSnapshot_dropsTrailingWhiteSpaceOnly();
    void snapshot_staysAsTaken();
    void writeTo_refusingDevice_fails();
    void clear_emptiesAndStartsAfresh();
};

// A newline ends a line and does not open the next one, so "a\nb\nc\n" is expected as three lines
// and not as three and an empty fourth.
void LogLinesTest::append_keepsEveryLineExactly_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("lines");

    // clang-format off
    QTest::newRow("tagged ASCII lines") << QStringList{"[TX] SZ#\n", "[RX] LA0100B0080C0255D0010\n"}
                                        << QStringList{"[TX] SZ#", "[RX] LA0100B0080C0255D0010"};
    QTest::newRow("Chinese") << QStringList{"[连接成功] COM3 @ 9600bps\n", "[已断开连接]\n"}
                             << QStringList{"[连接成功] COM3 @ 9600bps", "[已断开连接]"};
    QTest::newRow("replacement character") << QStringList{"[RX] \uFFFD\uFFFDA\n"} << QStringList{"[RX] \uFFFD\uFFFDA"};
    QTest::newRow("outside the basic plane") << QStringList{"[RX] \U0001F600\n"} << QStringList{"[RX] \U0001F600"};
    QTest::newRow("empty and blank lines") << QStringList{"\n", "[RX] \n", "  \n"} << QStringList{"", "[RX] ", "  "};
    QTest::newRow("several lines in one text") << QStringList{"a\nb\nc\n"} << QStringList{"a", "b", "c"};
    QTest::newRow("open last line, continued") << QStringList{"[RX] LA01", "00\n", "[TX] "}
                                               << QStringList{"[RX] LA0100", "[TX] "};
    QTest::newRow("nothing") << QStringList{""} << QStringList{};
    // clang-format on
}

void LogLinesTest::append_keepsEveryLineExactly()
{
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, lines);
    LogLines log;
    for (const QString &piece : pieces)
        log.append(piece);

    QStringList read;
    for (qsizetype index = 0; index < log.size(); ++index)
        read << log.line(index);
    QCOMPARE(read, lines);
    // The joined text shows whether the final newline was kept, which the lines alone cannot tell:
    // "a" and "a\n" both read back as the single line "a".
    QCOMPARE(log.snapshot().text(), pieces.join(QString()));
}

void LogLinesTest::manyLines_acrossChunks_readBackExactly()
{
    // Lines of every length and with three-byte characters, megabytes of them: some line and
    // some character straddle the border between two chunks.
    QStringList lines;
    QString all;
    for (int n = 0; n < 120000; ++n) {
        // n % 23 runs from 0 to 22, so a line with its newline takes 9 + 3 * (n % 23) bytes in
        // UTF-8, from 9 to 75, and the whole log about 5 million.
        lines << QStringLiteral("[RX] 中%1").arg(QString(n % 23, QChar(u'文')));
        all += lines.back() + QLatin1Char('\n');
    }
    LogLines log;
    for (const QString &line : std::as_const(lines))
        log.append(line + QLatin1Char('\n'));

    QCOMPARE(log.size(), lines.size());
    for (qsizetype index = 0; index < log.size(); ++index) {
        if (log.line(index) != lines[index])
            QFAIL(qPrintable(QStringLiteral("line %1 reads \"%2\"").arg(index).arg(log.line(index))));
    }
    QCOMPARE(log.snapshot().text(), all);
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    QVERIFY(log.snapshot().write_to(written));
    QCOMPARE(written.data(), all.toUtf8());
}

void LogLinesTest::replace_standsForTheLineEverywhere()
{
    LogLines log;
    log.append(QStringLiteral("[TX] SZ#\n[RX] Z0004\n[RX] \n"));
    log.replace(1, QStringLiteral("[RX] Z0004 checked 中"));
    // This is the last line, so trimming has to work on the replacement and not on the "[RX] " it
    // covers: the two spaces after "note" go and the word stays.
    log.replace(2, QStringLiteral("[RX] note  "));

    QCOMPARE(log.line(1), QStringLiteral("[RX] Z0004 checked 中"));
    QCOMPARE(log.snapshot().text(), QStringLiteral("[TX] SZ#\n[RX] Z0004 checked 中\n[RX] note  \n"));
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    QVERIFY(log.trimmed_snapshot().write_to(written));
    QCOMPARE(written.data(), QStringLiteral("[TX] SZ#\n[RX] Z0004 checked 中\n[RX] note").toUtf8());
}

void LogLinesTest::replace_keepsOneLine()
{
    LogLines log;
    log.append(QStringLiteral("a\nb\n"));
    log.replace(0, QStringLiteral("pasted\r\ntwo"));

    QCOMPARE(log.size(), 2);
    QCOMPARE(log.line(0), QStringLiteral("pasted  two"));
    QCOMPARE(log.snapshot().text(), QStringLiteral("pasted  two\nb\n"));
}

void LogLinesTest::trimmedSnapshot_dropsTrailingWhiteSpaceOnly_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("saved");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only blank lines") << "\n  \n\t\n" << QString();
    // U+3000 takes three bytes in UTF-8, so testing single bytes for ASCII blanks would leave it
    // in the saved text.
    QTest::newRow("ideographic space counts as white") << "\u3000\n" << QString();
    QTest::newRow("trailing blank lines and spaces") << "[TX] SZ#\n[RX] Z0004  \n \n\n"
                                                     << "[TX] SZ#\n[RX] Z0004";
    QTest::newRow("leading white space stays") << "\n  [TX] SZ#\n"
                                               << "\n  [TX] SZ#";
    QTest::newRow("inner blank lines stay") << "a\n\n  \nb\n"
                                            << "a\n\n  \nb";
    QTest::newRow("open last line") << "a\nb  "
                                    << "a\nb";
}

void LogLinesTest::trimmedSnapshot_dropsTrailingWhiteSpaceOnly()
{
    QFETCH(QString, log);
    QFETCH(QString, saved);
    LogLines lines;
    lines.append(log);

    const LogLines::Snapshot snapshot = lines.trimmed_snapshot();
    QCOMPARE(snapshot.text(), saved);
    QCOMPARE(snapshot.is_empty(), saved.isEmpty());
    // The size is in UTF-8 bytes, not in QChars, and is taken after trimming: "a\nb  " is saved as
    // "a\nb" and counts 3.
    QCOMPARE(snapshot.byte_size(), saved.toUtf8().size());
}

void LogLinesTest::snapshot_staysAsTaken()
{
    LogLines log;
    log.append(QStringLiteral("[TX] SZ#\n[RX] Z0004\n"));
    const LogLines::Snapshot taken = log.snapshot();

    log.append(QStringLiteral("[TX] later\n"));
    log.replace(0, QStringLiteral("edited"));
    log.clear();

    QCOMPARE(taken.text(), QStringLiteral("[TX] SZ#\n[RX] Z0004\n"));
}

void LogLinesTest::writeTo_refusingDevice_fails()
{
    LogLines log;
    log.append(QStringLiteral("[TX] SZ#\n"));
    QBuffer closed;
    // Writing to a buffer that was never opened fails with this warning. ignoreMessage also fails
    // the test if the exact text does not come, which shows that write_to did try the device.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): device not open");
    QVERIFY(!log.snapshot().write_to(closed));
}

void LogLinesTest::clear_emptiesAndStartsAfresh()
{
    LogLines log;
    log.append(QStringLiteral("a\nb\nopen"));
    log.replace(0, QStringLiteral("edited"));
    log.clear();
    QCOMPARE(log.size(), 0);
    QCOMPARE(log.snapshot().text(), QString());
    QVERIFY(log.trimmed_snapshot().is_empty());

    log.append(QStringLiteral("c\n"));
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.line(0), QStringLiteral("c"));
    QCOMPARE(log.snapshot().text(), QStringLiteral("c\n"));
}

QTEST_GUILESS_MAIN(LogLinesTest)
#include "log_lines_test.moc"
