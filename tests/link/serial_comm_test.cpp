#include "link/serial_comm.h"
#include "link/wire_codec.h"
#include "pty_pair.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace lc::link;

class SerialCommTest : public QObject
{
    Q_OBJECT

private slots:
    void receivedPieces_arriveInOrderAndDecoded();
    void send_writesExactlyTheCommand();
    void sendWhileClosed_returnsFalse();
    void sendNonAscii_throwsAndWritesNothing();
    void connectToMissingPort_failsThenGoodPortWorks();
    void peerGone_staysConnectedUntilDisconnect();
    void peerGone_sendErrorGivesThePortsReason();
    void peerGone_failureTellsWithoutASend();
    void peerGone_failureCallbackCalledOnceWithTheReason();
    void connect_setsRawEightNoneOneAtTheBaud_data();
    void connect_setsRawEightNoneOneAtTheBaud();
    void connect_refusesAPortAlreadyOpen();
    void streamedReplies_piecesEndOnlyWhereTheWireDid();
    void portBackUnderItsName_reopensAndReadsAgain();

private:
    struct Connected
    {
        PtyPair pty;
        SerialComm comm;
        QStringList pieces;
    };
    static void open(Connected &c);
    static QString received_until(Connected &c, int chars);
    // The message of the SendError a send throws; empty when the send succeeds.
    static QString send_error(Connected &c);
};

void SerialCommTest::open(Connected &c)
{
    QVERIFY(c.pty.ok());
    c.comm.set_recv_callback([&c](const QString &piece) { c.pieces << piece; });
    const ConnectResult result = c.comm.connect(c.pty.slave_path(), 115200);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(c.comm.is_connected());
}

QString SerialCommTest::received_until(Connected &c, int chars)
{
    QDeadlineTimer deadline(3000);
    while (c.pieces.join(QString()).size() < chars && !deadline.hasExpired())
        QTest::qWait(5);
    return c.pieces.join(QString());
}

QString SerialCommTest::send_error(Connected &c)
{
    try {
        c.comm.send(QStringLiteral("SZ#"));
        return {};
    } catch (const SendError &error) {
        return QString::fromStdString(error.what());
    }
}

void SerialCommTest::receivedPieces_arriveInOrderAndDecoded()
{
    Connected c;
    open(c);
    const QByteArray pieces[] = {"LA01", "00B0080C02", QByteArray("55D0010\xff\r\n", 10)};
    for (const QByteArray &piece : pieces) {
        c.pty.write(piece);
        QTRY_VERIFY(c.pieces.join(QString()).endsWith(decode_rx(piece)));
    }
    QCOMPARE(c.pieces.join(QString()), QStringLiteral("LA0100B0080C0255D0010\uFFFD\r\n"));

    // A burst far larger than one read still arrives whole and in order.
    QByteArray burst;
    while (burst.size() < 64 * 1024)
        burst += "LA0100B0080C0255D0010";
    c.pieces.clear();
    c.pty.write(burst);
    QCOMPARE(received_until(c, burst.size()), QString::fromLatin1(burst));
}

void SerialCommTest::send_writesExactlyTheCommand()
{
    Connected c;
    open(c);
    QVERIFY(c.comm.send(QStringLiteral("SZ#")));
    QVERIFY(c.comm.send(QStringLiteral(" sla0100 ")));
    QCOMPARE(c.pty.read(2000, 12), QByteArray("SZ# sla0100 "));
}

void SerialCommTest::sendWhileClosed_returnsFalse()
{
    SerialComm comm;
    QVERIFY(!comm.is_connected());
    QVERIFY(!comm.send(QStringLiteral("SZ#")));
}

void SerialCommTest::sendNonAscii_throwsAndWritesNothing()
{
    Connected c;
    open(c);
    QVERIFY_THROWS_EXCEPTION(SendError, c.comm.send(QStringLiteral("SLA01中#")));
    QVERIFY(c.comm.send(QStringLiteral("SF#")));
    QCOMPARE(c.pty.read(1000, 3), QByteArray("SF#"));
}

void SerialCommTest::connectToMissingPort_failsThenGoodPortWorks()
{
    SerialComm comm;
    const ConnectResult failed = comm.connect(QStringLiteral("/dev/does-not-exist-lc"), 115200);
    QVERIFY(!failed.ok);
    QVERIFY(!failed.error.isEmpty());
    QVERIFY(!comm.is_connected());

    PtyPair pty;
    QVERIFY(comm.connect(pty.slave_path(), 115200).ok);
    QVERIFY(comm.send(QStringLiteral("SZ#")));
    QCOMPARE(pty.read(1000, 3), QByteArray("SZ#"));
}

void SerialCommTest::peerGone_staysConnectedUntilDisconnect()
{
    Connected c;
    open(c);
    c.pty.close_master();
    // Until the port notices the hang-up a write may still be buffered; after that every send
    // fails, while the link keeps reporting itself connected and nothing spins.
    QTRY_VERIFY_WITH_TIMEOUT(!send_error(c).isEmpty(), 3000);
    QVERIFY(c.comm.is_connected());
    QVERIFY_THROWS_EXCEPTION(SendError, c.comm.send(QStringLiteral("SZ#")));
    c.comm.disconnect();
    QVERIFY(!c.comm.is_connected());

    PtyPair fresh;
    QVERIFY(c.comm.connect(fresh.slave_path(), 115200).ok);
    fresh.write("Z0004");
    QTRY_VERIFY(c.pieces.join(QString()).endsWith(QStringLiteral("Z0004")));
}

void SerialCommTest::peerGone_sendErrorGivesThePortsReason()
{
    Connected c;
    open(c);
    c.pty.close_master();
    // Until the failure is reported a send may fail on the write itself; from then on every send
    // fails on the reason the port gave at that moment, whatever the system's words for it are.
    const QString failed_earlier = QStringLiteral("写入失败: 串口已不可用: ");
    QTRY_VERIFY_WITH_TIMEOUT(send_error(c).startsWith(failed_earlier), 3000);
    const QString message = send_error(c);
    QVERIFY2(!message.sliced(failed_earlier.size()).trimmed().isEmpty(), qPrintable(message));
}

void SerialCommTest::peerGone_failureTellsWithoutASend()
{
    Connected c;
    open(c);
    QCOMPARE(c.comm.failure(), std::nullopt);
    c.pty.close_master();
    // A program waiting for an answer learns that the port went away instead of timing out on it.
    QTRY_VERIFY_WITH_TIMEOUT(c.comm.failure().has_value(), 3000);
    QVERIFY(send_error(c).endsWith(*c.comm.failure()));
    c.comm.disconnect();
    QCOMPARE(c.comm.failure(), std::nullopt);
}

void SerialCommTest::peerGone_failureCallbackCalledOnceWithTheReason()
{
    Connected c;
    QStringList failures;
    c.comm.set_failure_callback([&failures](const QString &reason) { failures << reason; });
    open(c);
    c.pty.close_master();
    // Told as soon as the port notices, with no send to find it out; a send after that does not
    // tell it again.
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 3000);
    QCOMPARE(failures.constFirst(), c.comm.failure().value_or(QString()));
    QVERIFY(!send_error(c).isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(failures.size(), 1);
}

void SerialCommTest::connect_setsRawEightNoneOneAtTheBaud_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<speed_t>("speed");
    QTest::newRow("115200") << 115200 << speed_t(B115200);
    QTest::newRow("9600") << 9600 << speed_t(B9600);
}

void SerialCommTest::connect_setsRawEightNoneOneAtTheBaud()
{
    QFETCH(int, baud);
    QFETCH(speed_t, speed);
    PtyPair pty;
    // Settings a terminal left behind must not survive the open.
    termios cooked = *pty.line_settings();
    cooked.c_lflag |= ICANON | ECHO;
    cooked.c_iflag |= IXON | ICRNL;
    cooked.c_cflag |= PARENB | CSTOPB | CRTSCTS;
    cfsetospeed(&cooked, B1200);
    SerialComm comm;
    QVERIFY(comm.connect(pty.slave_path(), baud).ok);

    const termios line = *pty.line_settings();
    QCOMPARE(cfgetospeed(&line), speed);
    QCOMPARE(cfgetispeed(&line), speed);
    QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QCOMPARE(line.c_iflag & (IXON | IXOFF | ICRNL), tcflag_t(0));
    QCOMPARE(line.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
    QCOMPARE(line.c_oflag & OPOST, tcflag_t(0));
}

void SerialCommTest::connect_refusesAPortAlreadyOpen()
{
    PtyPair pty;
    SerialComm first;
    SerialComm second;
    QVERIFY(first.connect(pty.slave_path(), 115200).ok);
    const ConnectResult refused = second.connect(pty.slave_path(), 115200);
    QVERIFY(!refused.ok);
    QVERIFY(!refused.error.isEmpty());
    QVERIFY(!second.is_connected());

    first.disconnect();
    QVERIFY(second.connect(pty.slave_path(), 115200).ok);
}

void SerialCommTest::streamedReplies_piecesEndOnlyWhereTheWireDid()
{
    // Replies a millisecond apart keep the reader gathering; each piece it hands over still ends
    // where one of them ended, since a cut the wire did not make changes how a reply is read.
    Connected c;
    open(c);
    QByteArray sent;
    for (int i = 0; i < 60; ++i) {
        const QByteArray reply = QByteArray("WA") + QByteArray::number(1000 + i);
        c.pty.write(reply);
        sent += reply;
        QThread::usleep(i % 3 == 0 ? 3000 : 700);
    }
    QCOMPARE(received_until(c, int(sent.size())), QString::fromLatin1(sent));
    for (const QString &piece : std::as_const(c.pieces))
        QVERIFY2(piece.size() % 6 == 0, qPrintable(piece));
    QVERIFY2(c.pieces.size() < 60, "replies arriving together are gathered");
}

void SerialCommTest::portBackUnderItsName_reopensAndReadsAgain()
{
    // The name stays while the device behind it changes, as a link to an adapter's device does.
    const QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("ttyLC"));
    auto first = std::make_unique<PtyPair>();
    QVERIFY(QFile::link(first->slave_path(), name));
    SerialComm comm;
    QStringList pieces;
    comm.set_recv_callback([&pieces](const QString &piece) { pieces << piece; });
    QVERIFY(comm.connect(name, 115200).ok);
    QVERIFY(!comm.reopen()); // nothing failed

    // Unplugged, the device's name goes with it; a terminal's number may soon serve another.
    first->close_master();
    QVERIFY(QFile::remove(name));
    QTRY_VERIFY_WITH_TIMEOUT(comm.failure().has_value(), 3000);
    QVERIFY(!comm.reopen()); // gone: the name leads nowhere
    QVERIFY(comm.is_connected());

    PtyPair second;
    QVERIFY(QFile::link(second.slave_path(), name));
    QVERIFY(comm.reopen());
    QCOMPARE(comm.failure(), std::nullopt);
    second.write("Z0004");
    QTRY_COMPARE(pieces.join(QString()), QStringLiteral("Z0004"));
    QVERIFY(comm.send(QStringLiteral("SZ#")));
    QCOMPARE(second.read(1000, 3), QByteArray("SZ#"));

    comm.disconnect();
    QVERIFY(!comm.reopen()); // the operator closed it
}

QTEST_GUILESS_MAIN(SerialCommTest)
#include "serial_comm_test.moc"
