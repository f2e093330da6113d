#include "console/app/serial_module_loader.h"

#include "common/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace lc::console {

namespace {
// The module is ours, shipped beside the executable: what is missing is its file, and what brings
// it back is the package or installer it came with.
const QString SERIAL_PACKAGE = QStringLiteral(LC_SERIAL_MODULE_FILE);
#ifdef Q_OS_WIN
const QString INSTALL_COMMAND =
    QStringLiteral("light-controller-console-%1-win64-setup.exe /S").arg(QLatin1String(common::VERSION));
const QString MISSING_FILE_TEXT = QStringLiteral("%1: The specified module could not be found.");
#else
const QString INSTALL_COMMAND = QStringLiteral("sudo apt install --reinstall light-controller-console");
const QString MISSING_FILE_TEXT =
    QStringLiteral("%1: cannot open shared object file: No such file or directory");
#endif
} // namespace

QString serial_module_path()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(LC_SERIAL_MODULE_FILE));
}

SerialModule load_serial_module(const QString &path)
{
    // For a missing file QLibrary names some other file it tried, so that case is told first.
    if (!QFileInfo::exists(path))
        return {nullptr, MISSING_FILE_TEXT.arg(QDir::toNativeSeparators(path))};
    QLibrary library(path);
    if (!library.load())
        return {nullptr, library.errorString()};
    auto create =
        reinterpret_cast<link::CreateSerialLinkFn>(library.resolve(link::CREATE_SERIAL_LINK_SYMBOL));
    if (!create)
        return {nullptr, library.errorString()};
    return {create, {}};
}

QString missing_dependency_title()
{
    return QStringLiteral("缺少依赖 ") + SERIAL_PACKAGE;
}

QString missing_dependency_text(const QString &loader_error)
{
    return QStringList{
        QStringLiteral("上位机需要 ") + SERIAL_PACKAGE + QStringLiteral(" 才能读写串口:"),
        loader_error,
        QString(),
        QStringLiteral("装法(任选其一):"),
        QStringLiteral("  1. 双击同目录的 启动上位机.bat —— 它会自动安装依赖"),
        QStringLiteral("  2. 命令行执行:  ") + INSTALL_COMMAND,
        QString(),
        QStringLiteral("没有上述安装途径所需运行环境的电脑, 请改用打包好的 光源控制器上位机.exe"),
    }
        .join(QLatin1Char('\n'));
}

} // namespace lc::console
