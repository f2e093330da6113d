/*
 * Holds the wording of labels, log prefixes, box titles and message patterns as constants. They
 * are inline, so the sources that include the header share one object per text. Markers such as %1
 * are filled in by QString::arg where a text is used: a changed wording may move a marker but must
 * keep it. Texts that end in a colon or a space, or begin with "; ", are pieces meant to be joined
 * to others, so their punctuation and spacing are part of what the operator sees.
 */
#pragma once

#include "link/link_texts.h"

#include <QString>
#include <QStringList>

// The window's own texts, kept together so each is changed in one place.
namespace lc::console::texts {

inline const QString WINDOW_TITLE = QStringLiteral("视觉光源控制器调试工具 v2.0");

inline const QString SERIAL_GROUP = QStringLiteral("串口配置");
inline const QString PORT_LABEL = QStringLiteral("串口:");
inline const QString REFRESH = QStringLiteral("刷新");
inline const QString BAUD_LABEL = QStringLiteral("波特率:");
// The serial row swaps these two texts on one button whose width is set once, for eight
// characters, so a longer wording has to fit there as well.
inline const QString CONNECT = QStringLiteral("连接");
inline const QString DISCONNECT = QStringLiteral("断开");
inline const QString HELP = QStringLiteral("帮助");
inline const QString PROTOCOL = QStringLiteral("协议");
// The selector's accessible name, without the colon that the visible label beside it carries.
inline const QString PORT_NAME = QStringLiteral("串口");
// A listed port whose device has a name of its own: "COM3 — USB Serial Device".
inline const QString PORT_ENTRY = QStringLiteral("%1 — %2");
inline const QString BAUD_NAME = QStringLiteral("波特率");

inline const QString STATUS_CLOSED = QStringLiteral("未连接");
// The trailing space separates the text from the port that follows: "已连接: COM3 @ 115200".
inline const QString STATUS_OPEN = QStringLiteral("已连接: ");
// The port failed under an open connection; "断开" still ends it.
inline const QString STATUS_LOST = QStringLiteral("串口已丢失: ");
inline const QString STATUS_NAME = QStringLiteral("连接状态");
inline const QString MESSAGE_NAME = QStringLiteral("状态消息");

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

// The log prefixes bring their own trailing space, so what follows can be appended directly.
inline const QString LOG_TX = QStringLiteral("[TX] ");
inline const QString LOG_RX = QStringLiteral("[RX] ");
inline const QString LOG_CONNECTED = QStringLiteral("[连接成功] ");
inline const QString LOG_CONNECT_FAILED = QStringLiteral("[连接失败] ");
inline const QString LOG_DISCONNECTED = QStringLiteral("[已断开连接]");
// A lost port that came back under its name and was opened again: "COM3 @ 115200".
inline const QString LOG_REOPENED = QStringLiteral("[已重新连接] %1bps");
inline const QString LOG_SAVED = QStringLiteral("[日志已保存] ");

inline const QString SAVE_LOG_TITLE = QStringLiteral("保存日志");
inline const QString LOG_EMPTY = QStringLiteral("日志为空, 没有可保存的内容");
inline const QString SAVE_DIALOG_TITLE = QStringLiteral("保存通讯日志");
// Qt's filter syntax: ";;" separates the filters, and the patterns in brackets decide which files
// are listed.
inline const QString SAVE_FILTERS = QStringLiteral("文本文件 (*.txt);;所有文件 (*.*)");
inline const QString SAVE_FAILED_TITLE = QStringLiteral("保存失败");
inline const QString SAVE_FAILED = QStringLiteral("无法写入文件:");

inline const QString ALL_ON = QStringLiteral("全部开启");
inline const QString ALL_OFF = QStringLiteral("全部关闭");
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

inline const QString PARAMETERS_TAB = QStringLiteral("参数集");
inline const QString READ_ALL_PARAMETERS = QStringLiteral("读取全部参数");
inline const QString SAVE_PARAMETERS = QStringLiteral("保存参数…");
inline const QString LOAD_PARAMETERS = QStringLiteral("载入参数…");
inline const QString WRITE_PARAMETERS = QStringLiteral("写入控制器");
inline const QString SAVE_AFTER_WRITE = QStringLiteral("写入后保存");
inline const QString PARAMETER_FILE_NAME = QStringLiteral("参数文件");
inline const QString NO_PARAMETER_FILE = QStringLiteral("参数文件: 未载入");
inline const QString PARAMETER_FILE_SHOWN = QStringLiteral("参数文件: %1");
inline const QString COMPARISON_NAME = QStringLiteral("参数对比");
inline const QString ONLY_DIFFERENCES = QStringLiteral("只显示不同项");
// The order is that of the columns: channel, parameter, the controller's value, the file's value,
// result. Moving a heading without moving the cells below it would label values wrongly.
inline const QStringList COMPARISON_HEADERS = {QStringLiteral("通道"), QStringLiteral("参数"),
                                               QStringLiteral("控制器"), QStringLiteral("文件"),
                                               QStringLiteral("结果")};
inline const QString FAN_ROW = QStringLiteral("风扇");
// A reference to the link layer's text, not a copy: the wording is changed there, and both places
// stay the same. The next name works alike.
inline const QString &SWITCH_ROW = link::texts::SWITCH_NAME;
inline const QString &CHANNEL_COUNT_NAME = link::texts::CHANNEL_COUNT_NAME;
// Two pairs of results: the first two state whether values are equal, the other two how a check of
// a value came out.
inline const QString ROW_SAME = QStringLiteral("相同");
inline const QString ROW_DIFFERS = QStringLiteral("不同");
inline const QString ROW_VERIFIED = QStringLiteral("已核对");
inline const QString ROW_MISMATCH = QStringLiteral("不一致");
inline const QString PARAMETER_FILTERS = QStringLiteral("参数文件 (*.json);;所有文件 (*.*)");
// The bare extension without a dot, matching the "*.json" pattern in the filter above; the two
// need to be changed together.
inline const QString PARAMETER_SUFFIX = QStringLiteral("json");
// A file name, not a message, so it may hold only characters that file systems accept.
inline const QString PROPOSED_PARAMETER_FILE = QStringLiteral("光源参数.json");
inline const QString SAVE_PARAMETERS_TITLE = QStringLiteral("保存参数");
inline const QString LOAD_PARAMETERS_TITLE = QStringLiteral("载入参数");
inline const QString NOTHING_TO_SAVE = QStringLiteral("控制器还没有报告任何参数, 请先读取全部参数");
inline const QString NO_FILE_LOADED = QStringLiteral("请先载入参数文件");
inline const QString FILE_REFUSED = QStringLiteral("参数文件被拒绝, 没有发送任何内容:");
inline const QString PORT_CLOSED = QStringLiteral("串口已断开");
// A transfer ended by a port that failed under it; the system's reason goes on a line of its own.
inline const QString PORT_LOST = QStringLiteral("串口已丢失");
inline const QString SYSTEM_REASON = QStringLiteral("系统给出的原因: %1");
// The first number is the progress and the second the total: 3 of 12 reads "正在读取参数 3/12".
inline const QString READING_PROGRESS = QStringLiteral("正在读取参数 %1/%2");
inline const QString WRITING_PROGRESS = QStringLiteral("正在写入并核对 %1/%2");
// Opens the summary of a read; the pieces that begin with "; " can follow it, as in "已读取 10 项;
// 未应答: 风扇".
inline const QString READ_DONE = QStringLiteral("已读取 %1 项");
inline const QString SILENT_PARAMETERS = QStringLiteral("; 未应答: %1");
// A parameter and the frames that asked for it: "输出反转 (SKABCD#)".
inline const QString PARAMETER_FRAMES = QStringLiteral("%1 (%2)");
inline const QString REFUSED_PARAMETERS = QStringLiteral("; 拒绝: %1");
// The Chinese enumeration comma, for putting several names into one marker: "风扇、输出反转 (SKABCD#)".
inline const QString NAME_SEPARATOR = QStringLiteral("、");
inline const QString READ_STOPPED = QStringLiteral("; 读取中断: %1");
inline const QString PARAMETERS_SAVED = QStringLiteral("参数已保存: %1");
// The first number counts the entries loaded, the second those among them that differ from the
// controller.
inline const QString PARAMETERS_LOADED = QStringLiteral("已载入 %1 项, %2 项与控制器不同");
// Frames and parameters are counted separately, hence the two units: 5, 8 and 1 give "已写入 5 帧; 核对:
// 8 项一致, 1 项不一致".
inline const QString WRITE_DONE = QStringLiteral("已写入 %1 帧; 核对: %2 项一致, %3 项不一致");
inline const QString WRITE_SAVED = QStringLiteral("; 已保存");
inline const QString WRITE_STOPPED = QStringLiteral("写入中断: %1");
inline const QString WRITE_STOPPED_TITLE = QStringLiteral("写入中断");
inline const QString WRITTEN_FRAMES = QStringLiteral("已写入: %1");
inline const QString UNWRITTEN_FRAMES = QStringLiteral("未写入: %1");
// Fills the marker of either frame list when it has nothing to name: "已写入: (无)".
inline const QString NO_FRAMES = QStringLiteral("(无)");

inline const QString CRASH_TITLE = QStringLiteral("上位机异常退出");
// Also a file name; a character such as a slash would turn part of it into a folder.
inline const QString CRASH_LOG_NAME = QStringLiteral("光源控制器上位机.error.log");
inline const QString CRASH_STACK_AT = QStringLiteral("完整堆栈已写到:");
// The counterpart of the line above, for when there is no log file to point to.
inline const QString CRASH_LOG_UNWRITABLE = QStringLiteral("(日志写不了)");

} // namespace lc::console::texts
