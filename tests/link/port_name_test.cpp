#include "link/port_name.h"

#include <QTest>

using namespace lc::link;

class PortNameTest : public QObject
{
    Q_OBJECT

private slots:
    void windowsDevicePath_data();
    void windowsDevicePath();
};

void PortNameTest::windowsDevicePath_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("opened");
    QTest::newRow("COM3") << "COM3"
                          << R"(\\.\COM3)";
    // Windows reserves only COM1 to COM9 as plain device names, so COM10 can be opened only with
    // the prefix.
    QTest::newRow("COM10") << "COM10"
                           << R"(\\.\COM10)";
    QTest::newRow("lower case") << "com12"
                                << R"(\\.\com12)";
    QTest::newRow("virtual port") << "CNCA0"
                                  << R"(\\.\CNCA0)";
    QTest::newRow("device path kept") << R"(\\.\COM10)"
                                      << R"(\\.\COM10)";
    QTest::newRow("device path with slashes kept") << "//./COM10"
                                                   << "//./COM10";
    QTest::newRow("file path kept") << R"(C:\ports\a)"
                                    << R"(C:\ports\a)";
    QTest::newRow("empty kept") << ""
                                << "";
}

void PortNameTest::windowsDevicePath()
{
    QFETCH(QString, port);
    QTEST(windows_device_path(port), "opened");
}

QTEST_GUILESS_MAIN(PortNameTest)
#include "port_name_test.moc"
