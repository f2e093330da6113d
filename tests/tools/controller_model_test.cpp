/*
 * Checks the simulated controller's protocol by feeding it raw bytes and comparing the replies.
 * Tables of frames cover each command letter's reads, writes, refusals and limits, while other
 * tests cover how a byte stream is cut into frames, how current samples follow the light's state,
 * and what survives a restart through the state file. Tests build their own models, so a setting
 * made in one row or test cannot reach another. A fixed seed makes the noise in the current
 * samples repeatable.
 */
#include "light_controller_sim/controller_model.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace lc::sim;

namespace {

// Drops the unparsed pieces and keeps one entry per frame. A frame the controller ignores still
// adds an empty entry, so the position in the list matches the position of the frame in the input.
QByteArrayList frame_replies(ControllerModel &model, QByteArrayView received)
{
    QByteArrayList replies;
    for (const Exchange &exchange : model.receive(received)) {
        if (exchange.piece.kind == ScannedPiece::Kind::Frame)
            replies.append(exchange.reply);
    }
    return replies;
}

// One line per piece, so a whole stream compares in one QCOMPARE.
QByteArrayList describe(const QList<Exchange> &exchanges)
{
    QByteArrayList lines;
    for (const Exchange &exchange : exchanges) {
        if (exchange.piece.kind == ScannedPiece::Kind::Frame)
            lines.append(exchange.piece.bytes + " -> " + exchange.reply);
        else
            lines.append("unparsed " + exchange.piece.bytes);
    }
    return lines;
}

// Strips the two letters in front of the reading: "QA3298" gives 3298.
qint64 sample_a(ControllerModel &model)
{
    return model.reply_to("SQA#").mid(2).toLongLong();
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data: the data slot fills the
// table, then the test slot runs once per row.
class ControllerModelTest : public QObject
{
    Q_OBJECT

private slots:
    void frames_areAnsweredWithTheValueInEffect_data();
    void frames_areAnsweredWithTheValueInEffect();
    void noisyPieces_yieldFramesAndUnparsedBytesInOrder();
    void currentSample_followsBrightnessAndLightState_data();
    void currentSample_followsBrightnessAndLightState();
    void currentSamples_repeatUnderTheSameSeed();
    void stateFile_keepsSavedParametersButNotTheFan();
    void damagedStateFile_leavesFactoryValuesWhereUnusable();
};

// Each row feeds its frames to a fresh controller and lists the reply of every frame, empty
// where the controller stays silent. Replies are matched as patterns so that current samples,
// which carry noise, can be written as \d{4}.
void ControllerModelTest::frames_areAnsweredWithTheValueInEffect_data()
{
    // QFETCH looks columns up by these names and types, so a renamed or retyped column must change
    // in the test slot as well.
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QStringList>("replies");
    using L = QStringList;

    QTest::newRow("L write") << QByteArray("SLA0100#SLA#") << L{"LA0100", "LA0100"};
    QTest::newRow("L factory, all four") << QByteArray("SLABCD#") << L{"LA0255B0255C0255D0255"};
    QTest::newRow("L write all four") << QByteArray("SLA0128B0128C0128D0128#") << L{"LA0128B0128C0128D0128"};
    QTest::newRow("L above 255 refused") << QByteArray("SLA0256#SLA#") << L{"LAXXXX", "LA0255"};
    // Fields take effect from left to right. A is stored, B's 300 is above 255 and closes the
    // reply with BXXXX, and C is never reached; the second frame shows B and C still at 255.
    QTest::newRow("L fault ends the frame")
        << QByteArray("SLA0100B0300C0100#SLABC#") << L{"LA0100BXXXX", "LA0100B0255C0255"};
    // A channel letter that does not exist is treated differently from a bad value: the whole
    // frame is refused and A's valid 100 is not stored either.
    QTest::newRow("L channel E fails all") << QByteArray("SLA0100E0100#SLA#") << L{"LEXXXX", "LA0255"};
    QTest::newRow("L field too short") << QByteArray("SLA100#") << L{"LAXXXX"};
    QTest::newRow("L field too long") << QByteArray("SLA00100#") << L{"LAXXXX"};
    QTest::newRow("L global read refused") << QByteArray("SL#") << L{"LXXXX"};
    // The sense of W is inverted: 0000 means on and 0001 means off, which the N rows below
    // confirm.
    QTest::newRow("W 0000 is on") << QByteArray("SWA#SWA0000#") << L{"WA0000", "WA0000"};
    QTest::newRow("W off") << QByteArray("SWA0001B0001C0001D0001#") << L{"WA0001B0001C0001D0001"};
    QTest::newRow("W value refused") << QByteArray("SWA0002#") << L{"WAXXXX"};
    QTest::newRow("T global write sets all")
        << QByteArray("ST0001#STABCD#") << L{"T0001", "TA0001B0001C0001D0001"};
    QTest::newRow("T one channel") << QByteArray("STA0002#STB#") << L{"TA0002", "TB0000"};
    QTest::newRow("T global value refused") << QByteArray("ST0003#") << L{"TXXXX"};
    QTest::newRow("G factory") << QByteArray("SGA#") << L{"GA0001"};
    // G is limited rather than refused: 5000 is stored as 1000, and the reply to the write already
    // carries the stored value, not the one sent.
    QTest::newRow("G clamped") << QByteArray("SGA5000#SGA#") << L{"GA1000", "GA1000"};
    QTest::newRow("H write") << QByteArray("SHA0100#SHB#") << L{"HA0100", "HB0000"};
    QTest::newRow("H clamped") << QByteArray("SHB1001#") << L{"HB1000"};
    QTest::newRow("I inverts J") << QByteArray("SJA#SIA0001#SJA#") << L{"JA0000", "IA0001", "JA0001"};
    QTest::newRow("J read only") << QByteArray("SJA0001#") << L{"JAXXXX"};
    QTest::newRow("K write") << QByteArray("SKA#SKA0001#") << L{"KA0000", "KA0001"};
    QTest::newRow("M factory in") << QByteArray("SMA#") << L{"MA0001"};
    QTest::newRow("M off darkens N") << QByteArray("SMA0003#SNA#") << L{"MA0003", "NA0000"};
    QTest::newRow("M value refused") << QByteArray("SMA0004#") << L{"MAXXXX"};
    QTest::newRow("N lit at factory") << QByteArray("SNABCD#") << L{"NA0001B0001C0001D0001"};
    QTest::newRow("N follows W") << QByteArray("SWA0001#SNA#") << L{"WA0001", "NA0000"};
    QTest::newRow("N read only") << QByteArray("SNA0001#") << L{"NAXXXX"};
    QTest::newRow("O factory") << QByteArray("SOA#") << L{"OA1000"};
    // O takes fields of four or eight digits. A value that fits in four is answered in four, a
    // larger one in eight, and nine digits are refused for their length before any limit applies.
    QTest::newRow("O four digits kept") << QByteArray("SOA0600#") << L{"OA0600"};
    QTest::newRow("O eight digits") << QByteArray("SOA12345678#") << L{"OA12345678"};
    QTest::newRow("O clamped") << QByteArray("SOA30000001#") << L{"OA30000000"};
    QTest::newRow("O nine digits refused") << QByteArray("SOA123456789#") << L{"OAXXXX"};
    QTest::newRow("P write and read")
        << QByteArray("SPA#SPB0600#SPABCD#") << L{"PA0000", "PB0600", "PA0000B0600C0000D0000"};
    // The lower limit of R is 1, not 0, so a write of zero comes back as 1; the upper limit is
    // 1023.
    QTest::newRow("R clamped low") << QByteArray("SRA0000#") << L{"RA0001"};
    QTest::newRow("R clamped high") << QByteArray("SRA2000#") << L{"RA1023"};
    QTest::newRow("R write") << QByteArray("SRA0100#") << L{"RA0100"};
    QTest::newRow("V factory in") << QByteArray("SVA#SVA0000#") << L{"VA0001", "VA0000"};
    QTest::newRow("X acts") << QByteArray("SXA0001#") << L{"XA0001"};
    QTest::newRow("X read refused") << QByteArray("SXA#") << L{"XAXXXX"};
    QTest::newRow("X value refused") << QByteArray("SXA0002#") << L{"XAXXXX"};
    QTest::newRow("Y write") << QByteArray("SYA0001#SYA#") << L{"YA0001", "YA0001"};
    QTest::newRow("Z channel count") << QByteArray("SZ#") << L{"Z0004"};
    QTest::newRow("Z per channel refused") << QByteArray("SZA#") << L{"ZAXXXX"};
    QTest::newRow("U save") << QByteArray("SU0000#") << L{"U0000"};
    // The two writes move L and G away from their factory values first, so the reads after U0001
    // prove that the restore changed them back.
    QTest::newRow("U factory restore") << QByteArray("SLA0100#SGB0100#SU0001#SLA#SGB#")
                                       << L{"LA0100", "GB0100", "U0001", "LA0255", "GB0001"};
    // U has no channels, so the A inside its field is a bad digit, not the start of a channel
    // field, and the refusal names no channel.
    QTest::newRow("U letter in global field") << QByteArray("SU00A1#") << L{"UXXXX"};
    QTest::newRow("U value refused") << QByteArray("SU0002#SU#") << L{"UXXXX", "UXXXX"};
    QTest::newRow("F on after power-up") << QByteArray("SF#") << L{"F0001"};
    QTest::newRow("F off") << QByteArray("SF0000#SF#") << L{"F0000", "F0000"};
    QTest::newRow("F per channel refused") << QByteArray("SFA0001#SF#") << L{"FAXXXX", "F0001"};
    // F is outside the factory restore: it would read 0001 if the restore reset it to its power-up
    // value.
    QTest::newRow("F untouched by factory restore")
        << QByteArray("SF0000#SU0001#SF#") << L{"F0000", "U0001", "F0000"};
    QTest::newRow("Q one channel") << QByteArray("SQA#") << L{"QA\\d{4}"};
    // Q without a channel reads all four, whereas L without a channel is refused above.
    QTest::newRow("Q global reads all four") << QByteArray("SQ#") << L{"QA\\d{4}B\\d{4}C\\d{4}D\\d{4}"};
    QTest::newRow("Q read only") << QByteArray("SQA0100#") << L{"QAXXXX"};
    // Silence differs from a refusal: these are still recognised as frames, so each gives an empty
    // reply instead of one with XXXX.
    QTest::newRow("undefined letter silent") << QByteArray("SE0001#SBA#SA#") << L{"", "", ""};
    QTest::newRow("no function letter silent") << QByteArray("S#") << L{""};
}

void ControllerModelTest::frames_areAnsweredWithTheValueInEffect()
{
    QFETCH(QByteArray, frames);
    QFETCH(QStringList, replies);
    ControllerModel model(1);
    const QByteArrayList actual = frame_replies(model, frames);
    // Comparing the sizes first keeps the loop below from indexing past the end of the replies.
    QCOMPARE(actual.size(), replies.size());
    for (qsizetype i = 0; i < replies.size(); ++i) {
        // The anchors make the pattern cover the whole reply. Without them the empty pattern of a
        // silent frame would match any reply.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(replies.at(i)));
        QVERIFY2(pattern.match(QString::fromLatin1(actual.at(i))).hasMatch(),
                 qPrintable(QStringLiteral("reply %1 is \"%2\", expected \"%3\"")
                                .arg(i)
                                .arg(QString::fromLatin1(actual.at(i)), replies.at(i))));
    }
}

void ControllerModelTest::noisyPieces_yieldFramesAndUnparsedBytesInOrder()
{
    ControllerModel model(1);
    QList<Exchange> exchanges;
    // One frame arrives in three reads here, "SL", "A0" and "100#", so the model has to keep an
    // unfinished frame between calls.
    for (const char *piece : {"\r\nSL", "A0", "100#\xff", "SGA#junk", "SLA01", "SZA#", "Sla0100#",
                              "SLAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA#"})
        exchanges += model.receive(piece);

    // A lower-case letter or an overlong frame makes the text unparsed up to and including its
    // "#", while SZA# is well formed and so gets a reply, even though that reply is a refusal.
    const QByteArrayList expected = {
        "unparsed \r\n",
        "SLA0100# -> LA0100",
        "unparsed \xff",
        "SGA# -> GA0001",
        "unparsed junk",
        "unparsed SLA01", // a new "S" gives up the frame that never got its "#"
        "SZA# -> ZAXXXX",
        "unparsed Sla0100#",
        "unparsed SLAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA#",
    };
    QCOMPARE(describe(exchanges), expected);
}

void ControllerModelTest::currentSample_followsBrightnessAndLightState_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<qint64>("low");
    QTest::addColumn<qint64>("high");
    QTest::newRow("full brightness") << QByteArray() << qint64(3296) << qint64(3300);
    // 128/255 of 3300 is about 1656, and the row allows 3 either way for noise.
    QTest::newRow("half brightness") << QByteArray("SLA0128#") << qint64(1653) << qint64(1659);
    QTest::newRow("zero brightness") << QByteArray("SLA0000#") << qint64(0) << qint64(3);
    QTest::newRow("switched off") << QByteArray("SWA0001#") << qint64(0) << qint64(5);
    QTest::newRow("source off") << QByteArray("SMA0003#") << qint64(0) << qint64(5);
    // Strobe mode alone stays dark, as the next row shows; setting M to 0 lights the channel
    // regardless of it.
    QTest::newRow("source on lights in strobe")
        << QByteArray("STA0002#SMA0000#") << qint64(3296) << qint64(3300);
    QTest::newRow("strobe waits for an edge") << QByteArray("STA0002#") << qint64(0) << qint64(5);
    QTest::newRow("trigger idle") << QByteArray("STA0001#") << qint64(0) << qint64(5);
    QTest::newRow("trigger active by inversion")
        << QByteArray("STA0001#SIA0001#") << qint64(3296) << qint64(3300);
    // The timer rows use the extremes so that elapsed time cannot matter: with the factory
    // off-time of 0 the light never goes dark, and with an on-time of 0 it never lights.
    QTest::newRow("timer without off-time") << QByteArray("SMA0002#") << qint64(3296) << qint64(3300);
    QTest::newRow("timer without on-time")
        << QByteArray("SMA0002#SOA0000#SPA1000#") << qint64(0) << qint64(5);
}

void ControllerModelTest::currentSample_followsBrightnessAndLightState()
{
    QFETCH(QByteArray, setup);
    QFETCH(qint64, low);
    QFETCH(qint64, high);
    ControllerModel model(7);
    model.receive(setup);
    // Samples carry noise, so one reading inside the limits proves little; all 50 must stay
    // inside.
    for (int i = 0; i < 50; ++i) {
        const qint64 mv = sample_a(model);
        QVERIFY2(mv >= low && mv <= high, qPrintable(QString::number(mv)));
    }
}

void ControllerModelTest::currentSamples_repeatUnderTheSameSeed()
{
    ControllerModel first(42);
    ControllerModel second(42);
    // Each model answers 20 global reads of four channels, so 80 readings have to agree in value
    // and order.
    const QByteArray frames = QByteArray("SQ#").repeated(20);
    QCOMPARE(frame_replies(first, frames), frame_replies(second, frames));
}

void ControllerModelTest::stateFile_keepsSavedParametersButNotTheFan()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    {
        // The inner scope destroys this model before the next one starts, so only the file can
        // carry values over.
        ControllerModel model(1, path);
        model.receive("SGA0100#SOB12345678#SF0000#");
        QVERIFY(model.has_unsaved_changes());
        model.receive("SU0000#");
        QVERIFY(!model.has_unsaved_changes());
        model.receive("SLA0010#"); // never saved
    }
    ControllerModel restarted(1, path);
    // G and O come back as saved. F was 0 at the time of the save yet reads 1, and L is back at
    // 255 because its write came after the save.
    QCOMPARE(frame_replies(restarted, "SGA#SOB#SF#SLA#"),
             (QByteArrayList{"GA0100", "OB12345678", "F0001", "LA0255"}));
    // Loading saved values does not itself count as a change.
    QVERIFY(!restarted.has_unsaved_changes());
}

void ControllerModelTest::damagedStateFile_leavesFactoryValuesWhereUnusable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is valid JSON with unusable parts: L is out of range, W is a string and the second
    // channel is a number instead of an object. Those fall back to factory values one by one,
    // while the usable G of 5 beside them is kept.
    file.write(R"({"channels": [{"L": 999, "G": 5, "W": "1"}, 3]})");
    // Closing writes out the buffered bytes before the model reads the file.
    file.close();
    ControllerModel model(1, path);
    QCOMPARE(frame_replies(model, "SLA#SGA#SWA#SGB#"),
             (QByteArrayList{"LA0255", "GA0005", "WA0000", "GB0001"}));
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(ControllerModelTest)
#include "controller_model_test.moc"
