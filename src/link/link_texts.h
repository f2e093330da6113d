#pragma once

#include <QString>
#include <QStringList>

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

// What the window calls each parameter: its controls' headers, and the names the parameter-set tab
// gives the functions a file reads or writes.
inline const QString BRIGHTNESS_NAME = QStringLiteral("亮度");
inline const QString SWITCH_NAME = QStringLiteral("开关");
inline const QString MODE_NAME = QStringLiteral("模式");
inline const QString DEBOUNCE_NAME = QStringLiteral("去抖(ms)");
inline const QString TRIGGER_DELAY_NAME = QStringLiteral("延时(ms)");
inline const QString LEVEL_INVERT_NAME = QStringLiteral("电平反转");
inline const QString LEVEL_NAME = QStringLiteral("当前电平");
inline const QString OUTPUT_INVERT_NAME = QStringLiteral("输出反转");
inline const QString IO_SOURCE_NAME = QStringLiteral("信号源");
inline const QString OUTPUT_NAME = QStringLiteral("输出电平");
inline const QString DURATION_NAME = QStringLiteral("持续时间(us)");
inline const QString TIMER_DELAY_NAME = QStringLiteral("延迟时间(us)");
inline const QString BURST_COUNT_NAME = QStringLiteral("计数值");
inline const QString BURST_SOURCE_NAME = QStringLiteral("触发源");
inline const QString EDGE_NAME = QStringLiteral("触发边沿");
inline const QString FAN_NAME = QStringLiteral("散热风扇");
inline const QString CHANNEL_COUNT_NAME = QStringLiteral("通道数量");

// What the window's selectors call the values of a function, by number, where they do not show the
// names of files and the command line.
inline const QStringList MODE_CHOICES = {QStringLiteral("常亮"), QStringLiteral("触发"),
                                         QStringLiteral("频闪")};
inline const QStringList EDGE_CHOICES = {QStringLiteral("上升沿"), QStringLiteral("下降沿")};

} // namespace lc::link::texts
