#pragma once

#include <QString>

// Texts of the documentation windows and of the two shipped documents they open.
namespace lc::console::docs {

// The two built-in texts, help.txt and protocol.txt beside this file, built into the program as a
// resource. Line 1 is the title; a ruler is 64 "═"; a section heading stands right above a ruler;
// a subsection heading starts its line with "[" and a section digit; body lines are indented by
// four blanks; the text ends with a line end.
extern const QString HELP_TEXT;
extern const QString PROTOCOL_TEXT;

inline constexpr int RULER_LENGTH = 64;

inline const QString HELP_WINDOW_TITLE = QStringLiteral("使用说明 - 视觉光源控制器上位机");
inline const QString PROTOCOL_WINDOW_TITLE = QStringLiteral("通讯协议 - 视觉光源控制器上位机");
inline const QString MD_DOC_BUTTON = QStringLiteral("打开 Markdown 文档");
inline const QString PROTOCOL_DOC_BUTTON = QStringLiteral("打开原始协议文档");
inline const QString CLOSE_BUTTON = QStringLiteral("关闭");

inline const QString MD_DOC_NAME = QStringLiteral("上位机使用说明.md");
inline const QString PROTOCOL_DOC_NAME = QStringLiteral("厂商通讯协议.txt");
inline const QString VENDOR_FOLDER = QStringLiteral("视觉光源控制器描述");

inline const QString MD_DOC_BOX_TITLE = QStringLiteral("说明文档");
inline const QString MD_DOC_NOT_FOUND = QStringLiteral("未找到使用说明文档");
inline const QString PROTOCOL_DOC_BOX_TITLE = QStringLiteral("协议文档");
inline const QString PROTOCOL_DOC_NOT_FOUND = QStringLiteral("未找到原始协议文档");
inline const QString CANNOT_OPEN_DOC = QStringLiteral("无法打开文档:");

} // namespace lc::console::docs
