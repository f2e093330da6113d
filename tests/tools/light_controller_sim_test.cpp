/*
 * Runs the simulator as a separate process and talks to it through its pseudo-terminal, as a
 * serial client would. The one test sends commands in pieces, compares the joined replies and the
 * frame log with exact texts, reopens the port and then ends the process with SIGTERM. The order
 * matters: the printed path has to arrive before the link is used, and the expected log covers
 * both connections.
 */
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Opens the terminal the way a serial library does: raw, not as a controlling terminal.
int open_port(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    if (fd >= 0 && ::tcgetattr(fd, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    return fd;
}

void write_all(int fd, QByteArrayView bytes)
{
    // A short or failed write is recorded as a failure, but by default QCOMPARE returns only from
    // this helper, so the caller carries on.
    QCOMPARE(::write(fd, bytes.data(), size_t(bytes.size())), ssize_t(bytes.size()));
}

// Collects what arrives until `size` bytes are there or the time is up.
QByteArray read_bytes(int fd, qsizetype size)
{
    QByteArray received;
    const QDeadlineTimer deadline(5000);
    while (received.size() < size && !deadline.hasExpired()) {
        pollfd ready = {fd, POLLIN, 0};
        // Each wait gets only what is left of the five seconds, so bytes trickling in singly
        // cannot stretch the total.
        if (::poll(&ready, 1, int(deadline.remainingTime())) <= 0)
            break;
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            received.append(buffer, got);
    }
    return received;
}

} // namespace

class LightControllerSimTest : public QObject
{
    Q_OBJECT

private slots:
    void byteChunkedRun_answersLogsFramesAndRemovesItsLinkOnSigterm();
};

void LightControllerSimTest::byteChunkedRun_answersLogsFramesAndRemovesItsLinkOnSigterm()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttySIM"));
    const QString frames = dir.filePath(QStringLiteral("frames.log"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(qEnvironmentVariable("LC_BIN_DIR") + QStringLiteral("/light_controller_sim"),
              {QStringLiteral("--chunks"), QStringLiteral("byte"), QStringLiteral("--seed"),
               QStringLiteral("7"), QStringLiteral("--link"), link, QStringLiteral("--frames"), frames});
    QVERIFY2(sim.waitForStarted(), qPrintable(sim.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 5000);
    const QString slave = QString::fromLocal8Bit(sim.readLine().trimmed());
    QCOMPARE(QFileInfo(link).symLinkTarget(), slave);

    int port = open_port(link);
    QVERIFY(port >= 0);
    // Captured by reference, so the guard closes whichever descriptor the variable holds at the
    // end, including the reopened one.
    auto close_port = qScopeGuard([&port] { ::close(port); });
    for (const char *piece : {"SLA0100#", "junk\xff\r\n", "SGA50", "00#", "SLABCD#"}) {
        write_all(port, piece);
        QTest::qWait(20);
    }
    // SGA5000# exceeds the limit of 1000 and is clamped, hence GA1000. In the last reply A holds
    // the 0100 written first, while B, C and D still have the factory value 255.
    const QByteArray expected = "LA0100GA1000LA0100B0255C0255D0255";
    QCOMPARE(read_bytes(port, expected.size()), expected);

    // A client that closes the port and opens it again is served as before.
    ::close(port);
    port = open_port(link);
    QVERIFY(port >= 0);
    write_all(port, "SZ#");
    QCOMPARE(read_bytes(port, 5), QByteArray("Z0004"));

    QFile log(frames);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray("SLA0100#\n"
                                       "unparsed junk\\xFF\\r\\n\n"
                                       "SGA5000#\n"
                                       "SLABCD#\n"
                                       "SZ#\n"));

    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    // A dangling link would also make exists() false, so isSymLink() is needed to prove the
    // removal.
    QVERIFY(!QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(LightControllerSimTest)
#include "light_controller_sim_test.moc"
