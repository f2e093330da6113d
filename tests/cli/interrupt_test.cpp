#include "cli/interrupt.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <windows.h>

using namespace lc::cli;

// Windows asks the console-event handler on a thread of its own and, for the closing of the
// console, ends the process as soon as that handler returns.
class InterruptTest : public QObject
{
    Q_OBJECT

private slots:
    void consoleEvent_data();
    void consoleEvent();
    void consoleClosed_handlerRunsBeforeWindowsMayEndTheProcess();
};

void InterruptTest::consoleEvent_data()
{
    QTest::addColumn<unsigned long>("event");
    QTest::addColumn<bool>("taken");
    QTest::newRow("Ctrl-C") << static_cast<unsigned long>(CTRL_C_EVENT) << true;
    QTest::newRow("Ctrl-Break") << static_cast<unsigned long>(CTRL_BREAK_EVENT) << true;
    QTest::newRow("log-off, left to the system") << static_cast<unsigned long>(CTRL_LOGOFF_EVENT) << false;
}

void InterruptTest::consoleEvent()
{
    QFETCH(unsigned long, event);
    QFETCH(bool, taken);
    QObject context;
    int calls = 0;
    call_on_interrupt(&context, [&] { ++calls; });
    QCOMPARE(_on_console_event(event), taken);
    QCOMPARE(calls, 0); // posted, not called on the system's thread
    QCoreApplication::processEvents();
    QCOMPARE(calls, taken ? 1 : 0);
}

void InterruptTest::consoleClosed_handlerRunsBeforeWindowsMayEndTheProcess()
{
    QObject context;
    const auto returned = std::make_shared<std::atomic<bool>>(false);
    std::optional<bool> returned_when_handled;
    call_on_interrupt(&context, [&] { returned_when_handled = returned->load(); });
    // The thread never returns when all is well; the end of the test program ends it.
    std::thread([returned] {
        _on_console_event(CTRL_CLOSE_EVENT);
        *returned = true;
    }).detach();
    QTRY_VERIFY(returned_when_handled.has_value());
    QVERIFY(!*returned_when_handled);
}

QTEST_GUILESS_MAIN(InterruptTest)
#include "interrupt_test.moc"
