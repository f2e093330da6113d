/*
 * Gathers appended text in a string and moves it into the document when a single-shot timer fires
 * or the full text is asked for, so a reader gets the waiting lines too.
 */
#include "console/traffic_log.h"

#include "console/look.h"

#include <QScrollBar>
#include <QTextCursor>

namespace lc::console {

TrafficLog::TrafficLog(QWidget *parent) : QPlainTextEdit(parent)
{
    setUndoRedoEnabled(false);
    setFont(mono_font(9));
    setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: #1E1E1E; color: #D4D4D4; }"));
    QPalette colours = palette();
    colours.setColor(QPalette::Text, QColor(0xD4, 0xD4, 0xD4));
    setPalette(colours);
    setCursorWidth(2);
    const int line_height = fontMetrics().lineSpacing();
    setMinimumHeight(line_height * 14 + 2 * frameWidth() + 8);
    _flush_timer.setSingleShot(true);
    _flush_timer.setInterval(FLUSH_MS);
    connect(&_flush_timer, &QTimer::timeout, this, &TrafficLog::flush_pending);
}

void TrafficLog::append_text(const QString &text)
{
    _pending += text;
    // A running timer is not restarted, so steady traffic cannot postpone the insertion: texts at
    // 0, 20 and 40 ms all go in at about 50.
    if (!_flush_timer.isActive())
        _flush_timer.start();
}

void TrafficLog::flush_pending()
{
    _flush_timer.stop();
    if (_pending.isEmpty())
        return;
    // A separate cursor inserts at the end wherever the operator's caret stands.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(_pending);
    _pending.clear();
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

QString TrafficLog::full_text()
{
    flush_pending();
    return toPlainText();
}

void TrafficLog::clear_all()
{
    // Waiting text goes too, or the next flush would bring it back into the emptied log.
    _pending.clear();
    _flush_timer.stop();
    clear();
}

} // namespace lc::console
