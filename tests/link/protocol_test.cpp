/*
 * Pins down the text protocol in both directions: the frames that are built, the number and name
 * tables behind them, the conversion between text and port bytes, and the values a sent frame asks
 * for. The frame rows call the builders while the table is being filled, so the slot that runs per
 * row only compares two strings. The other tables store plain inputs and call the function under
 * test in the slot.
 */
#include "link/protocol.h"
#include "link/wire_codec.h"

#include <QTest>

using namespace lc::link;

class ProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void valueField_data();
    void valueField();
    void tableLookups();
    void valuesAskedBy_data();
    void valuesAskedBy();
    void decodeRx_replacesHighBytes();
    void encodeTx_rejectsNonAscii();
};

void ProtocolTest::frames_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("expected");
    QTest::newRow("channel read one") << frame_channel_read(u'G', QStringLiteral("A")) << "SGA#";
    QTest::newRow("channel read all") << frame_channel_read(u'L', ALL_CHANNELS) << "SLABCD#";
    QTest::newRow("channel write") << frame_channel_write(u'L', u'A', value_field(255)) << "SLA0255#";
    QTest::newRow("channel write D") << frame_channel_write(u'X', channel_letter(3), value_field(1))
                                     << "SXD0001#";
    QTest::newRow("all write") << frame_all_write(u'L', value_field(128)) << "SLA0128B0128C0128D0128#";
    // The switch is inverted on the wire: false is sent as 0001 and true as 0000, the opposite of
    // the fan rows below, where true is 0001.
    QTest::newRow("all switch off") << frame_all_write(u'W', switch_value(false))
                                    << "SWA0001B0001C0001D0001#";
    QTest::newRow("all switch on") << frame_all_write(u'W', switch_value(true)) << "SWA0000B0000C0000D0000#";
    QTest::newRow("global write mode")
        << frame_global_write(u'T', mode_value(QStringLiteral("频闪"))) << "ST0002#";
    QTest::newRow("global write fan") << frame_global_write(u'F', fan_value(true)) << "SF0001#";
    QTest::newRow("global write fan off") << frame_global_write(u'F', fan_value(false)) << "SF0000#";
    QTest::newRow("global read") << frame_global_read(u'Z') << "SZ#";
    // timer_field caps the number at 30000000, so 30000001 goes out as 30000000. Short times such
    // as 600 are still padded to four digits.
    QTest::newRow("timer clamped") << frame_channel_write(u'O', u'A', timer_field(30000001))
                                   << "SOA30000000#";
    QTest::newRow("timer short") << frame_channel_write(u'P', u'B', timer_field(600)) << "SPB0600#";
    QTest::newRow("io source") << frame_channel_write(u'M', u'B', io_source_value(QStringLiteral("timer")))
                               << "SMB0002#";
    QTest::newRow("burst source") << frame_channel_write(u'V', u'B', burst_source_value(QStringLiteral("in")))
                                  << "SVB0001#";
    QTest::newRow("burst software") << frame_channel_write(u'V', u'B',
                                                           burst_source_value(QStringLiteral("software")))
                                    << "SVB0000#";
    QTest::newRow("edge falling") << frame_channel_write(u'Y', u'C',
                                                         burst_edge_value(QStringLiteral("下降沿")))
                                  << "SYC0001#";
    QTest::newRow("edge rising") << frame_channel_write(u'Y', u'C',
                                                        burst_edge_value(QStringLiteral("上升沿")))
                                 << "SYC0000#";
    // A name that is not in the table yields 0, so a misspelt mode still makes a complete frame,
    // STA0000#.
    QTest::newRow("unknown mode name")
        << frame_channel_write(u'T', u'A', mode_value(QStringLiteral("x"))) << "STA0000#";
}

void ProtocolTest::frames()
{
    QFETCH(QString, frame);
    QFETCH(QString, expected);
    QCOMPARE(frame, expected);
}

void ProtocolTest::valueField_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("field");
    QTest::newRow("zero") << qint64(0) << "0000";
    QTest::newRow("seven") << qint64(7) << "0007";
    // The minus sign counts toward the four characters, so -5 gets two zeros and not three. Longer
    // numbers keep all their digits.
    QTest::newRow("negative keeps sign inside four") << qint64(-5) << "-005";
    QTest::newRow("five digits kept") << qint64(5000) << "5000";
    QTest::newRow("six digits kept") << qint64(500000) << "500000";
    QTest::newRow("eight digits") << qint64(30000000) << "30000000";
}

void ProtocolTest::valueField()
{
    QFETCH(qint64, number);
    QFETCH(QString, field);
    QCOMPARE(value_field(number), field);
}

// Misses are reported in two ways: name_for gives an empty optional for a number outside its
// table, 3 or -1 here, and channel_index gives -1 for the letter E. Callers need to test for these
// before using the result.
void ProtocolTest::tableLookups()
{
    QCOMPARE(name_for(MODE_NAMES, 2).value(), QStringLiteral("频闪"));
    QVERIFY(!name_for(MODE_NAMES, 3).has_value());
    QVERIFY(!name_for(IO_SRC_NAMES, -1).has_value());
    QCOMPARE(name_for(BURST_EDGE_NAMES, 1).value(), QStringLiteral("下降沿"));
    QCOMPARE(channel_index(u'C'), 2);
    QCOMPARE(channel_index(u'E'), -1);
}

void ProtocolTest::decodeRx_replacesHighBytes()
{
    // The literal is split because a hex escape takes in every hex digit that follows, so \x80
    // directly before 0 would read as one larger escape. The explicit 7 counts L, A, two high
    // bytes, 0, CR and LF.
    const QString text = decode_rx(QByteArray("LA\xff\x80"
                                              "0\r\n",
                                              7));
    QCOMPARE(text, QStringLiteral("LA\uFFFD\uFFFD0\r\n"));
}

void ProtocolTest::encodeTx_rejectsNonAscii()
{
    QCOMPARE(encode_tx(QStringLiteral("SLA0100#")), QByteArray("SLA0100#"));
    // encode_tx throws instead of substituting a character, so no bytes come back for a frame with
    // text outside ASCII.
    QVERIFY_THROWS_EXCEPTION(SendError, encode_tx(QStringLiteral("SL中#")));
}

void ProtocolTest::valuesAskedBy_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("asked"); // function and channel letter, "-" for a whole-controller value

    QTest::newRow("read of all channels") << "SLABCD#"
                                          << "LA LB LC LD";
    QTest::newRow("write of some channels") << "SGA0100C0200#"
                                            << "GA GC";
    QTest::newRow("wide write") << "SOB00250000#"
                                << "OB";
    QTest::newRow("global read") << "SZ#"
                                 << "Z-";
    QTest::newRow("global write") << "SF0001#"
                                  << "F-";
    QTest::newRow("mode of all channels at once") << "ST0002#"
                                                  << "T-";
    // With no channel letter, Q still means four channel values, while Z, F and T above mean a
    // single value for the whole controller.
    QTest::newRow("bare read of a per-channel value") << "SQ#"
                                                      << "QA QB QC QD";
    QTest::newRow("per-channel read of the same") << "SQB#"
                                                  << "QB";
    QTest::newRow("store, reply not kept") << "SU0000#"
                                           << "";
    // The list is empty although the frame names channels A and B, because the function decides
    // whether a value is asked for.
    QTest::newRow("software trigger, reply skipped") << "SXA0001B0001#"
                                                     << "";
    QTest::newRow("function the controller lacks") << "SE#"
                                                   << "E-";
}

void ProtocolTest::valuesAskedBy()
{
    QFETCH(QString, frame);
    QFETCH(QString, asked);
    // A negative channel marks a value of the whole controller and is shown as a dash. Order
    // counts too, because the joined text is compared.
    QStringList shown;
    for (const ReportedValue &value : values_asked_by(frame))
        shown << QString(value.func) +
                     (value.channel < 0 ? QStringLiteral("-") : QString(channel_letter(value.channel)));
    QCOMPARE(shown.join(u' '), asked);
}

QTEST_GUILESS_MAIN(ProtocolTest)
#include "protocol_test.moc"
