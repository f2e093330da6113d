/*
 * Holds the wording of the command-line program as shared constants: help fragments first, then a
 * synopsis, summary and help text for each command, then usage errors and outcomes. Numbered
 * placeholders are filled with arg(), which returns a new string and leaves the constant as it is.
 * The numbers tie each argument to its place, so a rewording may move them within the sentence but
 * must keep their meaning. The help texts carry their own line breaks, while the error and outcome
 * messages have none, because CliOutput ends each line it writes.
 */
#pragma once

#include <QString>

// Every text the command-line program shows, together, so a wording is changed in one place.
// Option, command and parameter names stay English, as they are typed.
namespace lc::cli::texts {

// The program's help, around the lines the command and parameter tables give.
inline const QString HELP_USAGE = QStringLiteral("用法：light_controller_cli [全局选项] 命令 [参数]\n"
                                                 "\n"
                                                 "命令：\n");
inline const QString HELP_OPTIONS =
    QStringLiteral("每个命令都可加 --help 查看说明。\n"
                   "\n"
                   "全局选项（写在命令之前）：\n"
                   "  --port 串口        串口名，如 ttyUSB0、/dev/ttyUSB0 或 COM3\n"
                   "  --baud 波特率      默认 115200\n"
                   "  --timeout 时间     每个应答的等待时间，默认 500ms；可写 500、500ms 或 2s\n"
                   "  --json             在标准输出上输出 JSON Lines；错误仍以文字写到标准错误\n"
                   "\n");
// Heads the list of parameter names, which goes on under its first name.
inline const QString HELP_PARAMETERS = QStringLiteral("参数：");
// Closes the list of settings, so that the readings can follow in the same paragraph.
inline const QString HELP_SETTINGS_END = QStringLiteral("；");
// %1: the readings other than current.
inline const QString HELP_READINGS = QStringLiteral("get 另可读 current（mV，加 --factor 时另给 mA）%1");
// Starts without a line break, so the one after the readings has to come from whoever joins the
// pieces. The exit statuses listed here are repeated in the help of single commands, for example 3
// under get and 6 under apply; a change to one must be made in both places.
inline const QString HELP_CHANNELS_AND_STATUS =
    QStringLiteral("通道：A、B、C、D 或 all；get 不给通道时读全部四个通道\n"
                   "\n"
                   "退出状态：0 成功（控制器限幅的 set 也算成功）；1 其他失败（如文件无法写入）；\n"
                   "  2 用法错误、取值超出范围或参数文件被拒绝（什么也没发送）；3 超时无应答；\n"
                   "  4 控制器返回错误应答；5 串口无法打开或中途丢失；6 apply --verify 发现不一致\n");

// Each command: its line in the program's help (how it is written, what it does) and its own help.
inline const QString PORTS_SYNOPSIS = QStringLiteral("ports");
inline const QString PORTS_SUMMARY = QStringLiteral("列出串口（含 LIGHT_CONTROLLER_EXTRA_PORTS 中的端口）");
inline const QString HELP_PORTS =
    QStringLiteral("用法：light_controller_cli [--json] ports\n"
                   "列出系统的串口，每行一个，后接环境变量 LIGHT_CONTROLLER_EXTRA_PORTS 中的端口。\n");

inline const QString GET_SYNOPSIS = QStringLiteral("get 参数 [通道] | get all");
inline const QString GET_SUMMARY = QStringLiteral("读取并显示参数");
// Ends with the list of parameter names.
inline const QString HELP_GET =
    QStringLiteral("用法：light_controller_cli --port 串口 get 参数 [通道] [--factor F]\n"
                   "      light_controller_cli --port 串口 get all\n"
                   "读取参数并显示控制器回报的值。通道为 A–D 或 all，不给时读全部四个通道；\n"
                   "fan 与 channels 没有通道。current 为采样电压 mV，给出 --factor（mA/mV）时另显示 mA。\n"
                   "get all 读取通道数、每个通道的全部参数与状态和风扇；有功能无应答时退出状态为 3。\n");

// The channel is in brackets only because fan has none; for a parameter with channels,
// SET_NEEDS_CHANNEL is the matching complaint.
inline const QString SET_SYNOPSIS = QStringLiteral("set 参数 [通道] 值");
inline const QString SET_SUMMARY = QStringLiteral("写入参数，显示控制器回报的值");
// The ranges and value names are written out by hand here, whereas typed_value() takes them from
// the function's row for its messages. If a row changes, this text has to be changed with it.
inline const QString HELP_SET = QStringLiteral(
    "用法：light_controller_cli --port 串口 set 参数 通道 值\n"
    "      light_controller_cli --port 串口 set fan on|off\n"
    "写入参数并显示控制器回报的值。值的写法与参数文件相同：\n"
    "  brightness 0–255；debounce_ms、delay_ms、burst_count 0–9999；on_time_us、off_time_us 0–99999999\n"
    "  switch on|off；mode steady|trigger|strobe；source on|in|timer|off；burst_source software|in；\n"
    "  edge rising|falling；trigger_invert、output_invert true|false；fan on|off\n"
    "取值超出范围时什么也不发送，退出状态为 2。控制器限幅时显示请求值与实际值，退出状态仍为 0。\n");

inline const QString SEND_SYNOPSIS = QStringLiteral("send 帧");
inline const QString SEND_SUMMARY = QStringLiteral("发送原始帧，显示超时时间内收到的应答");
// The sample lines use the same leading words as REPLY_LINE, ERROR_REPLY_LINE and RAW_LINE, so
// those constants and this help must be reworded together.
inline const QString HELP_SEND = QStringLiteral(
    "用法：light_controller_cli --port 串口 send 帧\n"
    "原样发送一帧（如 \"SLABCD#\"），显示超时时间内收到的应答：\n"
    "  每个应答一行：功能码、参数名和各通道的值（控制器发来的数字），如 应答 L brightness A 255 B 255\n"
    "  每个错误应答一行：功能码、参数名和被拒绝的通道，如 错误应答 L brightness B\n"
    "  最后一行是收到的全部原始文字，如 原始 \"LA0255B0255\"\n"
    "加 --json 时每个应答（含错误应答）输出一个对象，带原始文字（raw）。\n"
    "没有收到任何应答时退出状态为 3，收到错误应答时为 4。\n");

inline const QString DUMP_SYNOPSIS = QStringLiteral("dump [文件]");
inline const QString DUMP_SUMMARY = QStringLiteral("读取全部参数，写成参数文件（不给文件时输出到标准输出）");
// Promises that an incomplete read leaves an existing file untouched, so writing may begin only
// after every function has answered.
inline const QString HELP_DUMP =
    QStringLiteral("用法：light_controller_cli --port 串口 dump [文件]\n"
                   "读取全部参数，按上位机的参数文件格式写入文件；不给文件时输出到标准输出。\n"
                   "有功能无应答时不写文件（已有的文件保持不变），退出状态为 3。\n");

inline const QString APPLY_SYNOPSIS = QStringLiteral("apply 文件 [--verify] [--save]");
inline const QString APPLY_SUMMARY = QStringLiteral("把参数文件写入控制器");
inline const QString HELP_APPLY =
    QStringLiteral("用法：light_controller_cli --port 串口 apply 文件 [--verify] [--save]\n"
                   "检查参数文件，读取控制器当前参数，只写入不同的值，再读回比较。\n"
                   "文件有问题或通道数不符时什么也不写，退出状态为 2。\n"
                   "--verify  读回的值与文件不一致时列出并以状态 6 退出\n"
                   "--save    写完后让控制器保存参数\n");

inline const QString MONITOR_SYNOPSIS = QStringLiteral("monitor current [--interval 1s] [--factor F]");
inline const QString MONITOR_SUMMARY = QStringLiteral("持续采样电流，每次一行 CSV，Ctrl-C 结束");
// The header has nine columns: the time plus a mV and mA pair for each of four channels. Without a
// factor the mA fields are empty but still present, so a script can rely on column positions.
inline const QString HELP_MONITOR = QStringLiteral(
    "用法：light_controller_cli --port 串口 monitor current [--interval 1s] [--factor F]\n"
    "立即开始，每隔一段时间采样四个通道的电流，每次输出一行 CSV：\n"
    "time,A_mV,A_mA,B_mV,B_mA,C_mV,C_mA,D_mV,D_mA（时间为本地时间，精确到毫秒；没有 --factor 时 mA 为空）。\n"
    "Ctrl-C 结束，退出状态为 0；控制器不再应答时退出状态为 3。\n");

inline const QString PROBE_SYNOPSIS = QStringLiteral("probe [--all]");
inline const QString PROBE_SUMMARY = QStringLiteral("检查控制器是否应答");
// Of the two forms only the first names a port, since --all goes through the ports that the ports
// command lists.
inline const QString HELP_PROBE = QStringLiteral(
    "用法：light_controller_cli --port 串口 probe\n"
    "      light_controller_cli probe --all\n"
    "读取通道数，检查控制器是否应答：应答时显示通道数，退出状态 0，否则为 3。\n"
    "--all  依次检查 ports 列出的每个串口，显示有控制器应答的串口；都没有应答时退出状态为 3。\n");

// --version; %1: the version.
inline const QString VERSION = QStringLiteral("light_controller_cli %1\n");

// Usage errors.
inline const QString SEE_HELP = QStringLiteral("（见 light_controller_cli --help）");
inline const QString NO_COMMAND = QStringLiteral("缺少命令");
inline const QString UNKNOWN_COMMAND = QStringLiteral("未知命令：%1");
inline const QString UNKNOWN_GLOBAL_OPTION = QStringLiteral("未知的全局选项：%1");
// %1 is the option and %2 the command. The reminder about order helps with a global option typed
// too late, such as --baud after get.
inline const QString UNKNOWN_OPTION = QStringLiteral("未知选项 %1（命令 %2；全局选项须写在命令之前）");
inline const QString MISSING_VALUE = QStringLiteral("选项 %1 缺少值");
inline const QString WRONG_ARGUMENTS = QStringLiteral("%1 的参数个数不对");
inline const QString NO_PORT = QStringLiteral("%1 需要 --port");
inline const QString BAD_BAUD = QStringLiteral("波特率无效：%1");
// %1 names the option and %2 is the text typed for it.
inline const QString BAD_DURATION = QStringLiteral("%1 的时间无效：%2（可写 500、500ms 或 2s）");
inline const QString BAD_FACTOR = QStringLiteral("--factor 的值无效：%1");
inline const QString FACTOR_FOR_CURRENT = QStringLiteral("--factor 只用于 current");
inline const QString UNKNOWN_PARAMETER = QStringLiteral("未知参数：%1");
inline const QString READ_ONLY = QStringLiteral("%1 只能读取，不能写入");
inline const QString NO_CHANNELS = QStringLiteral("%1 没有通道");
inline const QString SET_NEEDS_CHANNEL = QStringLiteral("set %1 需要通道（A–D 或 all）和值");
inline const QString BAD_CHANNEL = QStringLiteral("通道无效：%1（应为 A、B、C、D 或 all）");
inline const QString NOT_A_NUMBER = QStringLiteral("值无效：%1（应为整数）");
// The lower bound 0 is part of the wording and only the maximum is filled in, so this fits only
// parameters whose range starts at zero.
inline const QString OUT_OF_RANGE = QStringLiteral("值超出范围：%1（应为 0–%2）");
// %2 is the list of accepted names, which typed_value() joins with "、".
inline const QString NOT_A_NAME = QStringLiteral("值无效：%1（应为 %2）");
inline const QString NOT_A_FLAG = QStringLiteral("值无效：%1（应为 true 或 false）");
inline const QString FRAME_NOT_ASCII = QStringLiteral("帧应为非空的 ASCII 文字");
inline const QString MONITOR_WHAT = QStringLiteral("monitor 只能监视 current，不能监视 %1");

// Outcomes.
inline const QString CANNOT_OPEN = QStringLiteral("无法打开串口 %1：%2");
inline const QString PORT_LOST = QStringLiteral("串口 %1 已丢失：%2");
inline const QString NO_ANSWER = QStringLiteral("控制器在 %1 ms 内没有应答 %2");
inline const QString ERROR_REPLY = QStringLiteral("控制器返回错误应答：%1");
// The arguments are parameter, channel, requested value and reported value, in that order. This is
// a notice rather than a failure: the help promises status 0 for a clamped set.
inline const QString CLAMPED = QStringLiteral("注意：%1 %2 请求 %3，控制器回报 %4（已被控制器限幅）");
// Ends with a colon because the problems follow, one indented PROBLEM line for each.
inline const QString FILE_REFUSED = QStringLiteral("参数文件 %1 被拒绝：");
inline const QString PROBLEM = QStringLiteral("  %1：%2");
inline const QString WHOLE_FILE = QStringLiteral("整个文件");
inline const QString CANNOT_WRITE_FILE = QStringLiteral("无法写入文件 %1：%2");
inline const QString DUMPED = QStringLiteral("已写入 %1（%2 个值）");
// %2 follows the frame count directly, so whatever fills it must bring its own punctuation.
// AND_SAVED starts with a comma for that reason: 12 frames and a save read "已写入 12 帧，控制器已保存", and
// an empty string leaves the sentence complete.
inline const QString APPLIED = QStringLiteral("已写入 %1 帧%2");
inline const QString AND_SAVED = QStringLiteral("，控制器已保存");
// Describes one differing value, with the file's side before the controller's; MISMATCHES gives
// only their number.
inline const QString MISMATCH = QStringLiteral("不一致：%1 文件 %2，控制器 %3");
inline const QString MISMATCHES = QStringLiteral("读回后有 %1 个参数与文件不一致");
inline const QString PROBE_ALL_NONE = QStringLiteral("没有串口上有控制器应答");
inline const QString REPLY_LINE = QStringLiteral("应答 %1");
inline const QString ERROR_REPLY_LINE = QStringLiteral("错误应答 %1");
inline const QString RAW_LINE = QStringLiteral("原始 %1");
// Unlike NO_ANSWER this names no function, which suits a raw frame whose expected reply is not
// known.
inline const QString NOTHING_RECEIVED = QStringLiteral("在 %1 ms 内没有收到应答");
inline const QString INTERNAL_ERROR = QStringLiteral("内部错误：%1");

} // namespace lc::cli::texts
