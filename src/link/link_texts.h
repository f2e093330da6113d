#pragma once

#include <QString>

// Texts the link composes around the port's own error text; the operator reads them in the
// window's messages and the command line's errors. The system's words stay as it gives them.
namespace lc::link::texts {

inline const QString PORT_NOT_OPEN = QStringLiteral("串口未打开");
// A write the port refused: the port library's reason.
inline const QString WRITE_FAILED = QStringLiteral("写入失败: %1");
// A write to a port that already failed: the reason the port gave when it failed.
inline const QString PORT_GONE = QStringLiteral("写入失败: 串口已不可用: %1");

// A comparison row's controller value when the controller has not reported it.
inline const QString NOT_READ = QStringLiteral("未读取");

} // namespace lc::link::texts
