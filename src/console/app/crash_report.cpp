/*
 * Turns a failure into text and delivers it by log file, dialog or standard error. failure_line
 * names the exception, and failure_report puts the call stack above it, taken at the moment of
 * reporting, so after a catch the throwing frames are already gone. _report_fatal tries the log
 * before it shows or prints anything; report_handler_failure only prints and leaves no file.
 */
#include "console/app/crash_report.h"

#include "console/app/dialogs.h"
#include "console/app/texts.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <typeinfo>

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#endif

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define LC_HAVE_BACKTRACE 1
#elif defined(Q_OS_WIN)
#include <QFileInfo>

#include <windows.h>
#endif

namespace lc::console {

static QString type_name(const std::type_info &type)
{
#if defined(__GNUG__)
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter; on failure the
    // raw type name below is used.
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status == 0 && readable)
        return QString::fromUtf8(readable.get());
#endif
    return QString::fromUtf8(type.name());
}

QString failure_line(const std::exception &failure)
{
    // typeid on a reference gives the thrown object's own type, so a std::runtime_error holding
    // "no port" reads "std::runtime_error: no port".
    return type_name(typeid(failure)) + QStringLiteral(": ") + QString::fromUtf8(failure.what());
}

QString failure_report(const QString &failure_line)
{
    QString report = QStringLiteral("Failure report (most recent call first):\n");
#ifdef LC_HAVE_BACKTRACE
    void *frames[64];
    const int count = backtrace(frames, 64);
    // backtrace_symbols allocates one block for the array and its strings, so only the outer
    // pointer is freed. It can return null, in which case the report has no stack lines.
    std::unique_ptr<char *, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    for (int i = 0; symbols && i < count; ++i)
        report += QStringLiteral("  ") + QString::fromLocal8Bit(symbols.get()[i]) + QLatin1Char('\n');
#elif defined(Q_OS_WIN)
    // A release build carries no symbols: each call as its module and the offset into it, which
    // addr2line turns into a function and a line against the same build.
    void *frames[64];
    const USHORT count = CaptureStackBackTrace(0, 64, frames, nullptr);
    for (USHORT i = 0; i < count; ++i) {
        HMODULE module = nullptr;
        wchar_t path[MAX_PATH] = {};
        QString where = QStringLiteral("?");
        // The unchanged-refcount flag means the module handle needs no FreeLibrary.
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                   GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCWSTR>(frames[i]), &module) &&
            GetModuleFileNameW(module, path, MAX_PATH))
            where = QFileInfo(QString::fromWCharArray(path)).fileName();
        // A frame at 0x401a2c in a module loaded at 0x400000 prints as +0x1a2c. With no module
        // found, the base is null and the full address follows the "?".
        report += QStringLiteral("  %1+0x%2\n").arg(where).arg(quintptr(frames[i]) - quintptr(module), 0, 16);
    }
#endif
    return report + failure_line + QLatin1Char('\n');
}

QString report_headline(const QString &report)
{
    const QStringList lines = report.trimmed().split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->trimmed().isEmpty())
            return *line;
    }
    // Reached only when the whole report is blank.
    return report;
}

QString crash_log_path()
{
    // Qt gives an empty path for a temporary folder that does not exist; never fall back to the
    // working folder then.
    const QString temp = QDir::tempPath();
    return temp.isEmpty() ? QString() : QDir(temp).filePath(texts::CRASH_LOG_NAME);
}

bool write_crash_log(const QString &path, const QString &report)
{
    // Removing first and then creating exclusively means a link planted under the name is never
    // followed: if one appears in between, the exclusive create fails instead.
    if (path.isEmpty())
        return false;
    // The result is not checked: a missing file is fine, and one that could not be removed makes
    // the NewOnly open fail.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes = report.toUtf8();
    // write() may only fill QFile's buffer, so a full disk can first show at flush().
    return file.write(bytes) == bytes.size() && file.flush();
}

static void print_to_stderr(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void _report_fatal(const QString &report, Dialogs *dialogs, bool box_possible)
{
    try {
        const QString path = crash_log_path();
        const QString where =
            write_crash_log(path, report) ? QDir::toNativeSeparators(path) : texts::CRASH_LOG_UNWRITABLE;
        if (!box_possible || !dialogs) {
            print_to_stderr(report);
            return;
        }
        // A dialog that throws lands in the catch below, which prints the report instead.
        dialogs->error(nullptr, texts::CRASH_TITLE,
                       report_headline(report) + QStringLiteral("\n\n") + texts::CRASH_STACK_AT +
                           QLatin1Char('\n') + where);
    } catch (...) {
        print_to_stderr(report);
    }
}

void report_handler_failure(const QString &failure_line)
{
    print_to_stderr(QStringLiteral("Failure in an event handler; the window goes on.\n") +
                    failure_report(failure_line));
}

} // namespace lc::console
