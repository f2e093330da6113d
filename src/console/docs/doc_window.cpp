/*
 * Builds a separate window that shows one long text line by line, each line formatted by the style
 * doc_line_styles gives it, under a bar with a document button and a close button. The help and
 * protocol openers choose text, font and button action, then go through open_doc_window, which
 * raises the window the caller's QPointer still tracks or builds a new one. Closing deletes the
 * window and so clears that pointer, and the next request starts afresh.
 */
#include "console/docs/doc_window.h"

#include "console/look/look.h"

#include "console/docs/doc_files.h"
#include "console/docs/doc_line_style.h"
#include "console/docs/doc_texts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QVBoxLayout>

namespace lc::console {

namespace {

constexpr int DOC_BUTTON_CHARS = 18;
constexpr int CLOSE_BUTTON_CHARS = 8;
constexpr QSize WINDOW_SIZE{880, 680};
constexpr QSize WINDOW_MIN_SIZE{620, 420};
constexpr int TEXT_MARGIN_X = 12;
constexpr int TEXT_MARGIN_Y = 10;
const QColor TEXT_COLOUR{0x21, 0x21, 0x21};
const QColor HEADING_COLOUR{0x15, 0x65, 0xC0};
const QColor SUBSECTION_COLOUR{0x2E, 0x7D, 0x32};

// size_step is in points on top of the base font: with a 10 point base, the title's step of 4
// gives 14. The base font must be sized in points, because pointSizeF returns -1 for one sized in
// pixels.
QTextCharFormat char_format(const QFont &base_font, qreal size_step, bool bold, const QColor &colour)
{
    QTextCharFormat format;
    format.setFontFamilies(base_font.families());
    format.setFontPointSize(base_font.pointSizeF() + size_step);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setForeground(colour);
    return format;
}

QTextCharFormat format_for(DocLineStyle style, const QFont &base_font)
{
    switch (style) {
    case DocLineStyle::title:
        return char_format(base_font, 4, true, HEADING_COLOUR);
    case DocLineStyle::sec:
        return char_format(base_font, 1, true, HEADING_COLOUR);
    case DocLineStyle::sub:
        return char_format(base_font, 0, true, SUBSECTION_COLOUR);
    // Plain lines leave the switch for the shared return below. With no default label, a compiler
    // can warn when a new style has no case here.
    case DocLineStyle::none:
        break;
    }
    return char_format(base_font, 0, false, TEXT_COLOUR);
}

// CJK faces draw "═" at full width, so a ruler of 64 would wrap even at the default size; Latin
// monospace faces draw it at half width. In a window narrower than that, the ruler is cut at the
// right edge rather than wrapped into a second, shorter ruler.
void shape_as_ruler(QTextCharFormat &format, QTextBlockFormat &block)
{
    // Replaces only the font families that char_format set; size, weight and colour stay as the
    // line's style gave them.
    format.setFontFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                            QStringLiteral("Courier New"), QStringLiteral("monospace")});
    block.setNonBreakableLines(true);
}

// Inserted as plain text with a char format: nothing in a line is ever read as markup.
void insert_line(QTextCursor &cursor, const QString &line, DocLineStyle style, const QFont &base_font)
{
    QTextCharFormat format = format_for(style, base_font);
    QTextBlockFormat block;
    if (is_ruler_line(line))
        shape_as_ruler(format, block);
    // Set for every line, even with a default format: the newline inserted below opens a block
    // that inherits the current block format, so a ruler's no-wrap setting would otherwise carry
    // over to the next line.
    cursor.setBlockFormat(block);
    cursor.insertText(line + u'\n', format);
}

void set_text_margins(QTextDocument *document)
{
    // This also writes the root frame's margins, so it has to come before the four sides are set
    // below, or it would wipe them out.
    document->setDocumentMargin(0);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setLeftMargin(TEXT_MARGIN_X);
    frame.setRightMargin(TEXT_MARGIN_X);
    frame.setTopMargin(TEXT_MARGIN_Y);
    frame.setBottomMargin(TEXT_MARGIN_Y);
    document->rootFrame()->setFrameFormat(frame);
}

void bring_to_front(DocWindow *window)
{
    // Clears only the minimized bit, so a maximized window comes back maximized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// Qt::Window makes this a top-level window although it has a parent; the parent still owns it and
// deletes it along with itself.
DocWindow::DocWindow(QWidget *owner, const QString &title, const QString &text, const QString &button_label,
                     DocAction action, const QFont &base_font)
    : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    resize(WINDOW_SIZE);
    setMinimumSize(WINDOW_MIN_SIZE);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_build_bar(button_label));
    // text_doc is null until this call, so it must run before the view is added to the layout.
    _build_text(text, base_font);
    layout->addWidget(text_doc, 1);

    connect(btn_doc, &QPushButton::clicked, this, [this, action = std::move(action)] { action(this); });
    connect(btn_close, &QPushButton::clicked, this, &QWidget::close);
}

QWidget *DocWindow::_build_bar(const QString &button_label)
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    btn_doc = new QPushButton(button_label, bar);
    btn_close = new QPushButton(docs::CLOSE_BUTTON, bar);
    set_width_chars(btn_doc, DOC_BUTTON_CHARS, WidthKind::Button);
    set_width_chars(btn_close, CLOSE_BUTTON_CHARS, WidthKind::Button);
    row->addWidget(btn_doc);
    row->addStretch(1);
    row->addWidget(btn_close);
    return bar;
}

void DocWindow::_build_text(const QString &text, const QFont &base_font)
{
    text_doc = new QTextBrowser(this);
    // Clicking a link must not make the browser load another page in place of the text.
    text_doc->setOpenLinks(false);
    text_doc->setLineWrapMode(QTextEdit::WidgetWidth);
    text_doc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_doc->setFont(base_font);
    // The character formats use fixed dark colours, so the background is fixed to white as well; a
    // dark system theme would otherwise leave the text hard to read.
    QPalette colours = text_doc->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, TEXT_COLOUR);
    text_doc->setPalette(colours);

    QTextDocument *document = text_doc->document();
    // Turned off before the text goes in, so the insertions are not recorded as undo steps.
    document->setUndoRedoEnabled(false);
    set_text_margins(document);

    const QStringList lines = text.split(u'\n');
    // Styles are worked out over the whole list and matched to lines by index, so there must be
    // one per line. An empty text still splits into one empty line.
    const QList<DocLineStyle> styles = doc_line_styles(lines);
    QTextCursor cursor(document);
    for (qsizetype i = 0; i < lines.size(); ++i)
        insert_line(cursor, lines.at(i), styles.at(i), base_font);

    text_doc->moveCursor(QTextCursor::Start);
    text_doc->verticalScrollBar()->setValue(0);
}

DocWindow *open_doc_window(QPointer<DocWindow> &window, QWidget *owner, const QString &title,
                           const QString &text, const QString &button_label, DocWindow::DocAction action,
                           const QFont &base_font)
{
    // A closed window is hidden until its deferred deletion runs; it counts as gone already.
    if (window && window->isVisible()) {
        // The remaining arguments are not used here: an open window keeps the title, text and
        // action it was built with.
        bring_to_front(window);
        return window;
    }
    // The pointer may still refer to a closed window awaiting deletion. Once reassigned it follows
    // the new window, and the old one's deletion no longer affects it.
    window = new DocWindow(owner, title, text, button_label, std::move(action), base_font);
    window->show();
    return window;
}

QFont help_base_font()
{
    return ui_font(10);
}

QFont protocol_base_font()
{
    return mono_font(10);
}

DocWindow *open_help_window(QPointer<DocWindow> &window, QWidget *owner, DialogsLookup dialogs)
{
    return open_doc_window(
        window, owner, docs::HELP_WINDOW_TITLE, docs::HELP_TEXT, docs::MD_DOC_BUTTON,
        [dialogs = std::move(dialogs)](QWidget *parent) { open_md_doc(dialogs(), parent); },
        help_base_font());
}

DocWindow *open_protocol_window(QPointer<DocWindow> &window, QWidget *owner, DialogsLookup dialogs)
{
    return open_doc_window(
        window, owner, docs::PROTOCOL_WINDOW_TITLE, docs::PROTOCOL_TEXT, docs::PROTOCOL_DOC_BUTTON,
        [dialogs = std::move(dialogs)](QWidget *parent) { open_protocol_doc(dialogs(), parent); },
        protocol_base_font());
}

} // namespace lc::console
