/*
 * Checks how document lines are given a style and whether the two built-in texts have the layout
 * that styling depends on. One data-driven test passes short hand-made line lists to
 * doc_line_styles() and compares the style at a single index. The other walks HELP_TEXT and
 * PROTOCOL_TEXT line by line, checks each line against its neighbours and collects the headings
 * for comparison with fixed lists. Nothing here needs a window, so the program runs without a GUI
 * application.
 */
#include "console/docs/doc_line_style.h"
#include "console/docs/doc_texts.h"

#include <QRegularExpression>
#include <QTest>

using namespace lc::console;
using namespace Qt::StringLiterals;
using namespace lc::console::docs;

// Lets the enum travel through a test data column, since addColumn() and QFETCH work by meta-type.
// It must stay at global scope because the macro specialises a Qt template.
Q_DECLARE_METATYPE(DocLineStyle)

namespace {

const QString RULER(RULER_LENGTH, u'═');

// Looks at the first character only, so a ruler of the wrong length still counts as one and then
// fails the exact comparison with RULER. An empty line gives false.
bool is_ruler(const QString &line)
{
    return line.startsWith(u'═');
}

} // namespace

class DocTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void lineStyle_followsFirstMatchingRule_data();
    void lineStyle_followsFirstMatchingRule();
    void builtInText_keepsLineStructure_data();
    void builtInText_keepsLineStructure();
};

void DocTextsTest::lineStyle_followsFirstMatchingRule_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("index");
    QTest::addColumn<DocLineStyle>("style");

    const QString body = QStringLiteral("    正文");
    QTest::newRow("first line is the title") << QStringList{u"标题"_s, body} << 0 << DocLineStyle::title;
    QTest::newRow("title starting with a ruler character")
        << QStringList{u"═ 标题"_s, body} << 0 << DocLineStyle::title;
    QTest::newRow("title starting like a subsection")
        << QStringList{u"[1.1 标题]"_s, body} << 0 << DocLineStyle::title;
    QTest::newRow("title above a ruler") << QStringList{u"标题"_s, RULER} << 0 << DocLineStyle::title;
    QTest::newRow("ruler") << QStringList{u"标题"_s, RULER} << 1 << DocLineStyle::sec;
    QTest::newRow("section heading above its ruler")
        << QStringList{u"标题"_s, u"一、软件"_s, RULER} << 1 << DocLineStyle::sec;
    // Being directly above a ruler is enough, even with no text. The blank line before a section's
    // upper ruler is therefore styled as sec.
    QTest::newRow("empty line above a ruler")
        << QStringList{u"标题"_s, QString(), RULER} << 1 << DocLineStyle::sec;
    QTest::newRow("subsection heading") << QStringList{u"标题"_s, u"[2.1 通道]"_s} << 1 << DocLineStyle::sub;
    QTest::newRow("subsection rule wins over a ruler below")
        << QStringList{u"标题"_s, u"[2.1 通道]"_s, RULER} << 1 << DocLineStyle::sub;
    QTest::newRow("indented bracket")
        << QStringList{u"标题"_s, u"    [2.1 通道]"_s} << 1 << DocLineStyle::none;
    QTest::newRow("bracket without a digit")
        << QStringList{u"标题"_s, u"[注意]"_s} << 1 << DocLineStyle::none;
    QTest::newRow("indented ruler characters")
        << QStringList{u"标题"_s, u"    ═══"_s, body} << 1 << DocLineStyle::none;
    // Index 1 is the end of a two-line list, so a rule that looks at the next line must not read
    // index 2.
    QTest::newRow("last line has no follower")
        << QStringList{u"标题"_s, u"一、软件"_s} << 1 << DocLineStyle::none;
    QTest::newRow("body line") << QStringList{u"标题"_s, body, body} << 1 << DocLineStyle::none;
}

void DocTextsTest::lineStyle_followsFirstMatchingRule()
{
    QFETCH(QStringList, lines);
    QFETCH(int, index);
    QFETCH(DocLineStyle, style);

    const QList<DocLineStyle> styles = doc_line_styles(lines);
    // QCOMPARE leaves the function on failure, so at(index) below is not reached with a list of
    // the wrong length.
    QCOMPARE(styles.size(), lines.size());
    QCOMPARE(styles.at(index), style);
}

void DocTextsTest::builtInText_keepsLineStructure_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("subsections");
    // The two texts frame their sections differently: with false only the first section has a
    // ruler above it, with true each one has. A ruler below is needed in both cases.
    QTest::addColumn<bool>("rulerAboveEverySection");

    // The heading lists are compared in order of appearance and character by character, so
    // renaming, adding or moving a heading in the text means changing the row as well.
    QTest::newRow("HELP_TEXT") << HELP_TEXT << u"视觉光源控制器 上位机使用说明"_s
                               << QStringList{u"一、软件与连接"_s, u"二、基本操作"_s,
                                              u"三、高级参数含义与建议值"_s, u"四、推荐配置流程与常见问题"_s}
                               << QStringList{u"[1.1 运行环境]"_s,
                                              u"[1.2 串口连接]"_s,
                                              u"[1.3 面板按键与数码管]"_s,
                                              u"[1.4 网站提醒 (最底部状态栏右侧, 只占一行)]"_s,
                                              u"[1.5 发布与文件位置]"_s,
                                              u"[2.1 通道控制 (CH1~CH4 对应协议通道 A~D)]"_s,
                                              u"[2.2 快捷操作]"_s,
                                              u"[2.3 手动命令]"_s,
                                              u"[2.4 参数集 (高级参数设置里的 \"参数集\" 页)]"_s,
                                              u"[3.1 触发设置 SG / SH / SI / SJ]"_s,
                                              u"[3.2 IO 设置 SK / SM / SN]"_s,
                                              u"[3.3 定时设置 SO / SP (单位 us)]"_s,
                                              u"[3.4 Burst 设置 SR / SV / SX / SY]"_s,
                                              u"[3.5 系统管理 SZ / SU / 全参数读取]"_s,
                                              u"[3.6 风扇 / 电流 (自定义命令 SF / SQ)]"_s,
                                              u"[4.1 相机频闪打光典型流程]"_s,
                                              u"[4.2 常见问题]"_s,
                                              u"[4.3 配套文档]"_s}
                               << false;
    QTest::newRow("PROTOCOL_TEXT") << PROTOCOL_TEXT << u"视觉光源控制器 通讯协议速查"_s
                                   << QStringList{u"一、帧格式与通用约定"_s, u"二、命令表 (→ 后为设备回包)"_s,
                                                  u"三、上位机回填对照"_s}
                                   << QStringList{u"[1.1 帧结构]"_s,
                                                  u"[1.2 通道字母与功能符]"_s,
                                                  u"[1.3 数据字段]"_s,
                                                  u"[1.4 错误与限幅]"_s,
                                                  u"[2.1 通道输出 L / W / T]"_s,
                                                  u"[2.2 触发 G / H / I / J]"_s,
                                                  u"[2.3 IO 输出 K / M / N]"_s,
                                                  u"[2.4 定时 O / P (单位 us, 数字字段 4~8 位)]"_s,
                                                  u"[2.5 Burst R / V / X / Y]"_s,
                                                  u"[2.6 系统 Z / U]"_s,
                                                  u"[2.7 本机自定义 F / Q (不在厂商手册里)]"_s,
                                                  u"[3.1 配套文档]"_s}
                                   << true;
}

// Checks everything the line styler relies on, so a slip in the text shows up as a test failure
// rather than as a heading drawn like body text.
void DocTextsTest::builtInText_keepsLineStructure()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, subsections);
    QFETCH(bool, rulerAboveEverySection);

    QVERIFY(text.endsWith(u'\n'));
    QVERIFY(!text.endsWith(u"\n\n"_s));
    // The one closing newline is removed first; otherwise split() would add an empty last line.
    const QStringList lines = text.chopped(1).split(u'\n');
    QCOMPARE(lines.first(), title);

    // The first group captures the section number, a single digit. "[2.10 x]" would match, "[10.1
    // x]" would not.
    static const QRegularExpression subsection_form(QStringLiteral(R"(^\[(\d)\.\d+ [^\]]+\]$)"));
    QStringList found_sections;
    QStringList found_subsections;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QString above = lines.at(i - 1);
        const bool ruler_below = i + 1 < lines.size() && is_ruler(lines.at(i + 1));
        QVERIFY2(!line.contains(u'\t') && !line.endsWith(u' '), qPrintable(line));
        if (is_ruler(line)) {
            QCOMPARE(line, RULER);
            // For blank, ruler, heading, ruler, the upper ruler passes through heading_below (a
            // ruler two lines on) and the lower one through heading_above.
            const bool heading_above = !above.isEmpty() && !is_ruler(above);
            const bool heading_below = i + 2 < lines.size() && is_ruler(lines.at(i + 2));
            QVERIFY2(heading_above || heading_below, "a ruler stands directly above or below a heading");
        } else if (ruler_below && !line.isEmpty()) {
            found_sections.append(line);
            const bool first_section = found_sections.size() == 1;
            // An equality, so it fails both for a missing upper ruler and for one that should not
            // be there.
            QCOMPARE(is_ruler(above), rulerAboveEverySection || first_section);
        } else if (line.startsWith(u'[')) {
            const QRegularExpressionMatch match = subsection_form.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            // Ties the number to the position: "[2.1 ...]" is accepted only after exactly two
            // section headings have been found.
            QCOMPARE(match.captured(1).toInt(), found_sections.size());
            QVERIFY2(above.isEmpty() || is_ruler(above), "an empty line ends the subsection before");
            found_subsections.append(line);
        } else if (!line.isEmpty()) {
            // What is left is body text, which needs at least four leading spaces so that it
            // cannot be taken for a heading.
            QVERIFY2(line.startsWith(u"    "_s), qPrintable(line));
        }
    }
    QCOMPARE(found_sections, sections);
    QCOMPARE(found_subsections, subsections);
}

QTEST_GUILESS_MAIN(DocTextsTest)
#include "doc_texts_test.moc"
