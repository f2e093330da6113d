/*
 * Holds captions, messages and log prefixes as inline QString constants, so every source that
 * includes the header shares one object per text. QStringLiteral lays the characters out at
 * compile time, and copies share them without allocating. Some texts are complete; others end in a
 * colon or a space and open a line that a value continues, so a new wording has to keep that
 * ending.
 */
#pragma once

#include <QString>

// The window's own texts, kept together so each is changed in one place.
namespace lc::console::texts {

inline const QString WINDOW_TITLE = QStringLiteral("视觉光源控制器调试工具 v2.0");

inline const QString SERIAL_GROUP = QStringLiteral("串口配置");
// The label texts carry the colon; PORT_NAME and BAUD_NAME below hold the same words without it.
inline const QString PORT_LABEL = QStringLiteral("串口:");
inline const QString REFRESH = QStringLiteral("刷新");
inline const QString BAUD_LABEL = QStringLiteral("波特率:");
inline const QString CONNECT = QStringLiteral("连接");
inline const QString DISCONNECT = QStringLiteral("断开");
inline const QString HELP = QStringLiteral("帮助");
inline const QString PROTOCOL = QStringLiteral("协议");
inline const QString PORT_NAME = QStringLiteral("串口");
inline const QString BAUD_NAME = QStringLiteral("波特率");

inline const QString STATUS_CLOSED = QStringLiteral("未连接");
inline const QString STATUS_OPEN = QStringLiteral("已连接: ");
inline const QString STATUS_NAME = QStringLiteral("连接状态");

inline const QString CHANNELS_GROUP = QStringLiteral("光源通道控制");
inline const QString QUICK_GROUP = QStringLiteral("快捷操作");
inline const QString MANUAL_GROUP = QStringLiteral("手动命令");
inline const QString ADVANCED_GROUP = QStringLiteral("高级参数设置");
inline const QString LOG_GROUP = QStringLiteral("通讯日志");
inline const QString CLEAR = QStringLiteral("清空");
inline const QString SAVE = QStringLiteral("保存");

inline const QString WARNING_TITLE = QStringLiteral("警告");
inline const QString NOT_CONNECTED = QStringLiteral("请先连接串口");
inline const QString NO_PORT = QStringLiteral("请选择串口");
inline const QString ERROR_TITLE = QStringLiteral("错误");
inline const QString CONNECT_FAILED = QStringLiteral("连接失败:");

// None of these carries a line break, and TrafficLog::append_text adds none, so the caller has to
// supply it. LOG_DISCONNECTED has no trailing space because it is complete by itself.
inline const QString LOG_TX = QStringLiteral("[TX] ");
inline const QString LOG_RX = QStringLiteral("[RX] ");
inline const QString LOG_CONNECTED = QStringLiteral("[连接成功] ");
inline const QString LOG_CONNECT_FAILED = QStringLiteral("[连接失败] ");
inline const QString LOG_DISCONNECTED = QStringLiteral("[已断开连接]");
inline const QString LOG_SAVED = QStringLiteral("[日志已保存] ");

inline const QString SAVE_LOG_TITLE = QStringLiteral("保存日志");
inline const QString LOG_EMPTY = QStringLiteral("日志为空, 没有可保存的内容");
inline const QString SAVE_DIALOG_TITLE = QStringLiteral("保存通讯日志");
// Qt splits the filters at the double semicolon and takes the patterns from the parentheses; only
// the words before them are free wording.
inline const QString SAVE_FILTERS = QStringLiteral("文本文件 (*.txt);;所有文件 (*.*)");
inline const QString SAVE_FAILED_TITLE = QStringLiteral("保存失败");
inline const QString SAVE_FAILED = QStringLiteral("无法写入文件:");

inline const QString ALL_ON = QStringLiteral("全部开启");
inline const QString ALL_OFF = QStringLiteral("全部关闭");
// The number is part of the caption: editing it changes this text and no brightness value.
inline const QString ALL_128 = QStringLiteral("全部亮度128");
inline const QString ALL_255 = QStringLiteral("全部亮度255");
inline const QString ALL_0 = QStringLiteral("全部亮度0");
inline const QString READ_ALL_BRIGHTNESS = QStringLiteral("读取全部亮度");
inline const QString READ_ALL_MODES = QStringLiteral("读取全部模式");
inline const QString READ_CHANNEL_COUNT = QStringLiteral("读取通道数");
inline const QString GLOBAL_MODE = QStringLiteral("全局模式:");
inline const QString GLOBAL_MODE_NAME = QStringLiteral("全局模式");
inline const QString COMMAND_LABEL = QStringLiteral("命令:");
inline const QString COMMAND_NAME = QStringLiteral("手动命令");
inline const QString SEND = QStringLiteral("发送");
inline const QString DEFAULT_MANUAL_COMMAND = QStringLiteral("SLABCD#");

inline const QString CRASH_TITLE = QStringLiteral("上位机异常退出");
// A file name rather than a message: it has to stay free of characters that file systems reject,
// such as a slash or a colon.
inline const QString CRASH_LOG_NAME = QStringLiteral("光源控制器上位机.error.log");
inline const QString CRASH_STACK_AT = QStringLiteral("完整堆栈已写到:");
inline const QString CRASH_LOG_UNWRITABLE = QStringLiteral("(日志写不了)");

} // namespace lc::console::texts
