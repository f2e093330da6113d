#include "link/serial_comm.h"
#include "link/wire_codec.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace lc::link;

// The serial link on a port of the system it runs on, with the controller simulator behind the
// port that LC_TEST_PORT names (a pseudo-terminal here, COM7 under Wine). The simulator's runner
// pulls the adapter out and plugs it in again when asked through files in LC_TEST_CONTROL.
class SerialOnPortTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_arriveWhole_data();
    void answers_arriveWhole();
    void secondOpen_isRefusedWhileOpen();
    void adapterPulled_failsAtOnce_andReopensWhenBack();

private:
    // Asks the runner to pull the adapter ("unplug") or plug it in ("plug"), and waits until done.
    bool ask_runner(const QString &request, const QString &done) const;
    QString port;
    QDir control;
};

namespace {

struct Connected
{
    SerialComm comm;
    QString received;
};

// Wine opens a COM port for a second handle too, where Windows refuses it: the port's driver
// allows one handle at a time.
bool under_wine()
{
#ifdef Q_OS_WIN
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

bool open(Connected &c, const QString &port)
{
    c.comm.set_recv_callback([&c](const QString &piece) { c.received += piece; });
    return c.comm.connect(port, 115200).ok;
}

} // namespace

void SerialOnPortTest::initTestCase()
{
    port = qEnvironmentVariable("LC_TEST_PORT");
    control.setPath(qEnvironmentVariable("LC_TEST_CONTROL"));
    QVERIFY2(!port.isEmpty() && control.exists(), "run by the simulator's runner, which names the port");
}

bool SerialOnPortTest::ask_runner(const QString &request, const QString &done) const
{
    QFile ask(control.filePath(request));
    if (!ask.open(QIODevice::WriteOnly))
        return false;
    ask.close();
    for (QDeadlineTimer deadline(5000); !QFile::exists(control.filePath(done)) && !deadline.hasExpired();)
        QTest::qWait(20);
    return QFile::exists(control.filePath(done));
}

void SerialOnPortTest::answers_arriveWhole_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("answer");
    QTest::newRow("channel count") << "SZ#"
                                   << "Z0004";
    QTest::newRow("four brightnesses") << "SLABCD#"
                                       << "LA0255B0255C0255D0255";
}

void SerialOnPortTest::answers_arriveWhole()
{
    QFETCH(QString, frame);
    QFETCH(QString, answer);
    Connected c;
    QVERIFY(open(c, port));
    QVERIFY(c.comm.send(frame));
    QTRY_COMPARE_WITH_TIMEOUT(c.received, answer, 3000);
}

void SerialOnPortTest::secondOpen_isRefusedWhileOpen()
{
    if (under_wine())
        QSKIP("Wine shares a COM port between handles; Windows gives it to one at a time");
    Connected first;
    QVERIFY(open(first, port));
    SerialComm second;
    const ConnectResult refused = second.connect(port, 115200);
    QVERIFY(!refused.ok);
    QVERIFY(!refused.error.isEmpty());
    first.comm.disconnect();
    QVERIFY(second.connect(port, 115200).ok);
}

void SerialOnPortTest::adapterPulled_failsAtOnce_andReopensWhenBack()
{
    Connected c;
    QStringList failures;
    c.comm.set_failure_callback([&failures](const QString &reason) { failures << reason; });
    QVERIFY(open(c, port));

    QVERIFY(ask_runner(QStringLiteral("unplug"), QStringLiteral("unplugged")));
    // Told without a send, with the system's reason; the link keeps its connection meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 3000);
    QVERIFY(!failures.constFirst().isEmpty());
    QVERIFY(c.comm.is_connected());
    QVERIFY_THROWS_EXCEPTION(SendError, c.comm.send(QStringLiteral("SZ#")));

    QVERIFY(ask_runner(QStringLiteral("plug"), QStringLiteral("plugged")));
    bool reopened = false;
    for (QDeadlineTimer deadline(3000); !reopened && !deadline.hasExpired(); QTest::qWait(50))
        reopened = c.comm.reopen();
    QVERIFY(reopened);
    QVERIFY(c.comm.send(QStringLiteral("SZ#")));
    QTRY_COMPARE_WITH_TIMEOUT(c.received, QStringLiteral("Z0004"), 3000);
    QCOMPARE(failures.size(), 1);
}

QTEST_GUILESS_MAIN(SerialOnPortTest)
#include "serial_on_port_test.moc"
