/*
 * Keeps the wording that the panels show and that screen readers announce apart from the code that
 * lays the widgets out. The constants are inline, so the sources that include this header share
 * one object for each text. Texts with %1 or %2 are templates: the caller fills them with
 * QString::arg, which replaces the lowest-numbered marker first, so the order of the calls
 * matters. Names declared as references are bound to wording owned by link::texts.
 */
#pragma once

#include "link/link_texts.h"

#include <QString>

// Texts of the channel panels, the advanced notebook and the current monitor.
namespace lc::console::panel_texts {

// Accessible names start with the channel: "CH2 去抖(ms)".
inline const QString CHANNEL_NAME = QStringLiteral("CH%1 ");

// Channel panel
inline const QString CHANNEL_TITLE = QStringLiteral("通道 %1 (%2)");
// A reference, not a copy: rewording the link text changes this one too, so a wording meant for
// the panel alone needs a constant of its own.
inline const QString &BRIGHTNESS_NAME = link::texts::BRIGHTNESS_NAME;
inline const QString BRIGHTNESS_VALUE_NAME = QStringLiteral("亮度值");
inline const QString &MODE_NAME = link::texts::MODE_NAME;
inline const QString SWITCH_ON = QStringLiteral("开启");
inline const QString BRIGHTNESS = QStringLiteral("亮度:");
inline const QString SET_BRIGHTNESS = QStringLiteral("设置亮度");
inline const QString MODE = QStringLiteral("模式:");

// Advanced notebook
inline const QString TAB_TRIGGER = QStringLiteral("触发设置");
inline const QString TAB_IO = QStringLiteral("IO设置");
inline const QString TAB_TIMER = QStringLiteral("定时设置");
inline const QString TAB_BURST = QStringLiteral("Burst设置");
inline const QString TAB_FAN = QStringLiteral("风扇");
inline const QString TAB_SYSTEM = QStringLiteral("系统管理");

// Takes two values like CELL_TITLE, but without a space before the bracket.
inline const QString ROW_LABEL = QStringLiteral("CH%1(%2)");
inline const QString HEAD_CHANNEL = QStringLiteral("通道");
// The column heads bound to link::texts follow its wording, so a longer name there also makes the
// head longer.
inline const QString &HEAD_DEBOUNCE = link::texts::DEBOUNCE_NAME;
inline const QString &HEAD_TRIGGER_DELAY = link::texts::TRIGGER_DELAY_NAME;
inline const QString &HEAD_LEVEL_INVERT = link::texts::LEVEL_INVERT_NAME;
inline const QString &HEAD_LEVEL = link::texts::LEVEL_NAME;
inline const QString &HEAD_OUTPUT_INVERT = link::texts::OUTPUT_INVERT_NAME;
inline const QString &HEAD_IO_SOURCE = link::texts::IO_SOURCE_NAME;
inline const QString &HEAD_OUTPUT = link::texts::OUTPUT_NAME;
inline const QString &HEAD_DURATION = link::texts::DURATION_NAME;
inline const QString &HEAD_TIMER_DELAY = link::texts::TIMER_DELAY_NAME;
inline const QString &HEAD_COUNT = link::texts::BURST_COUNT_NAME;
inline const QString &HEAD_BURST_SOURCE = link::texts::BURST_SOURCE_NAME;
inline const QString &HEAD_EDGE = link::texts::EDGE_NAME;
inline const QString HEAD_ACTIONS = QStringLiteral("操作");

inline const QString APPLY = QStringLiteral("设置");
// The current monitor puts this same short caption on each channel's button; only the accessible
// name tells those buttons apart.
inline const QString READ = QStringLiteral("读取");
inline const QString SOFT_TRIGGER = QStringLiteral("软触发");
inline const QString READ_ALL_TRIGGER = QStringLiteral("读取全部触发参数");
inline const QString READ_ALL_LEVELS = QStringLiteral("读取全部电平");
// A plain hyphen, unlike the long dash of NO_CURRENT; code that compares against one will not
// match the other.
inline const QString NOT_READ_VALUE = QStringLiteral("-");

inline const QString &FAN = link::texts::FAN_NAME;
inline const QString FAN_ON = QStringLiteral("开");
inline const QString FAN_OFF = QStringLiteral("关");
inline const QString FAN_READ = QStringLiteral("读取状态");
inline const QString FAN_UNKNOWN = QStringLiteral("未知");
inline const QString FAN_STATE_NAME = QStringLiteral("风扇状态");
inline const QString FAN_RUNNING = QStringLiteral("运行中");
inline const QString FAN_STOPPED = QStringLiteral("已停止");
// The adjacent literals join into one string, and the \n inside it starts the second line. The
// note names the SU0001# command and quotes part of MONITOR_TITLE, so it has to be updated along
// with them.
inline const QString FAN_NOTE =
    QStringLiteral("风扇状态只存在于运行时: 不写 Flash, SU0001# 恢复默认也不改它, 断电重启按默认开启\n"
                   "各通道电流读数与换算系数在窗口下方\"通道电流监测\"容器");

inline const QString CHANNEL_INFO = QStringLiteral("通道信息");
inline const QString READ_CHANNEL_COUNT = QStringLiteral("读取通道数量 (SZ)");
inline const QString PARAMETERS = QStringLiteral("参数管理");
// This caption and the next differ by one digit in the code they quote but name opposite actions,
// saving the parameters and restoring the defaults, so each must stay with its own command.
inline const QString SAVE_PARAMETERS = QStringLiteral("保存参数 (SU0000)");
inline const QString RESTORE_DEFAULTS = QStringLiteral("恢复默认 (SU0001)");
inline const QString READ_EVERYTHING = QStringLiteral("全参数读取");
inline const QString READ_ALL_BRIGHTNESS = QStringLiteral("读取全部亮度");
inline const QString READ_ALL_DEBOUNCE = QStringLiteral("读取全部去抖");
inline const QString READ_ALL_DELAY = QStringLiteral("读取全部延时");
inline const QString READ_ALL_IO = QStringLiteral("读取全部IO");
inline const QString READ_ALL_TIMER = QStringLiteral("读取全部定时");

// Current monitor
inline const QString MONITOR_TITLE = QStringLiteral("通道电流监测 (SQ)");
// Filled with the channel number counted from 1, then the channel letter. The finished title also
// serves as the cell's accessible name.
inline const QString CELL_TITLE = QStringLiteral("CH%1 (%2)");
// Stands in the milliamp read-out until the channel's first reading; recomputing skips channels
// without one, so it stays until then.
inline const QString NO_CURRENT = QStringLiteral("—");
// Also measured when the sample label's size is fixed, together with a filled SAMPLED_MV, so a
// longer wording here can widen the cell.
inline const QString NOT_SAMPLED = QStringLiteral("未读取");
// Takes the raw reading, which the factor never touches: 1234 gives "采样 1234 mV" even while the
// factor is invalid.
inline const QString SAMPLED_MV = QStringLiteral("采样 %1 mV");
// Starts with a space because it is appended directly to the number: 1234 mV times 1.000 gives
// "1234.0 mA".
inline const QString MA_SUFFIX = QStringLiteral(" mA");
// Replaces the milliamps, in red, when the factor box does not hold a number. It is measured for
// the read-out's fixed size too.
inline const QString FACTOR_INVALID = QStringLiteral("系数无效");
inline const QString READ_ALL_CURRENT = QStringLiteral("读取全部电流");
// The period is written out here and must match CurrentMonitorPanel::AUTO_MS, 1000 ms; the panel
// picks this text whenever the chosen interval equals that constant.
inline const QString AUTO_REFRESH = QStringLiteral("自动刷新(1s)");
// The same with another period than the default one, named in ms: "自动刷新(200ms)".
inline const QString AUTO_REFRESH_MS = QStringLiteral("自动刷新(%1ms)");
inline const QString FACTOR_LABEL = QStringLiteral("换算系数(mA/mV):");
inline const QString DEFAULT_FACTOR = QStringLiteral("1.000");
// The label's wording without its colon, announced as the name of the entry box.
inline const QString FACTOR_NAME = QStringLiteral("换算系数(mA/mV)");
// Appended to CHANNEL_NAME, whose trailing space separates the two: "CH1 电流(mA)". SAMPLE_NAME and
// READ_CURRENT_NAME are joined the same way.
inline const QString CURRENT_NAME = QStringLiteral("电流(mA)");
inline const QString SAMPLE_NAME = QStringLiteral("采样(mV)");
inline const QString READ_CURRENT_NAME = QStringLiteral("读取电流");
inline const QString RECOMPUTE = QStringLiteral("重算");
// One paragraph without line breaks, since its label wraps words. The noise it quotes, up to 3 mV,
// is about four converter codes: 3 / 0.81 = 3.7.
inline const QString MONITOR_NOTE =
    QStringLiteral("固件 SQ 回的是采样引脚电压(mV), 电流 = mV × 系数; 系数按实际采样电阻与放大倍数标定; "
                   "灯灭时的 0~3mV 是噪声本底(1个ADC码≈0.81mV), 末位跳属正常");

// Current trend
inline const QString REFRESH_RATE_NAME = QStringLiteral("刷新间隔");
// Serves as both the caption and the accessible name of the button that opens the chart.
inline const QString TREND = QStringLiteral("电流趋势");
inline const QString TREND_HEIGHT_NAME = QStringLiteral("趋势图高度");
inline const QString TREND_CHART_NAME = QStringLiteral("电流趋势图");
inline const QString SPAN_NAME = QStringLiteral("显示时长");
inline const QString SPAN_1_MIN = QStringLiteral("1 分钟");
inline const QString SPAN_10_MIN = QStringLiteral("10 分钟");
inline const QString SPAN_1_H = QStringLiteral("1 小时");
inline const QString SPAN_ALL = QStringLiteral("全部");
inline const QString FROM_ZERO = QStringLiteral("纵轴从零开始");
inline const QString PAUSE = QStringLiteral("暂停");
inline const QString RESUME = QStringLiteral("继续");
inline const QString PAUSE_NAME = QStringLiteral("暂停显示");
inline const QString EXPORT_CSV = QStringLiteral("导出CSV…");
inline const QString CLEAR_HISTORY = QStringLiteral("清除记录");
inline const QString RECORDED = QStringLiteral("已记录 %1 次");
inline const QString RECORDED_NAME = QStringLiteral("记录数");
inline const QString READOUT_NAME = QStringLiteral("趋势读数");
// What the read-out under the plot shows.
inline const QString READOUT_NEWEST = QStringLiteral("最新读数:");
inline const QString READOUT_PAUSED = QStringLiteral("暂停处读数:");
inline const QString READOUT_HOVERED = QStringLiteral("光标处读数:");
inline const QString NOTHING_RECORDED = QStringLiteral("尚无电流记录");
// The same dash as NO_CURRENT but a separate constant, so either can change alone.
inline const QString NOT_IN_READING = QStringLiteral("—");
inline const QString TIME_AXIS_S = QStringLiteral("时间 (s)");
inline const QString TIME_AXIS_MIN = QStringLiteral("时间 (min)");
inline const QString CURRENT_AXIS = QStringLiteral("电流 (mA)");
inline const QString CSV_TIME = QStringLiteral("时间");
// Together with CSV_MA it gives a channel two distinct column names, "CH1(mV)" and "CH1(mA)".
inline const QString CSV_MV = QStringLiteral("CH%1(mV)");
inline const QString CSV_MA = QStringLiteral("CH%1(mA)");
inline const QString EXPORT_TITLE = QStringLiteral("导出电流记录");
// Qt's file dialog syntax: ";;" separates the filters and the brackets hold the patterns, so a
// translation must keep both.
inline const QString EXPORT_FILTERS = QStringLiteral("CSV 文件 (*.csv);;所有文件 (*.*)");
inline const QString EXPORT_EMPTY = QStringLiteral("没有电流记录, 没有可导出的内容");
// Needs two values in this order, the row count and then the text for the second line.
inline const QString EXPORT_DONE = QStringLiteral("已导出 %1 行:\n%2");
inline const QString EXPORT_FAILED_TITLE = QStringLiteral("导出失败");
inline const QString EXPORT_FAILED = QStringLiteral("无法写入文件:\n%1");

} // namespace lc::console::panel_texts
