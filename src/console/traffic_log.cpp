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
}

void TrafficLog::append_text(const QString &text)
{
    _pending += text;
    if (_flush_queued)
        return;
    _flush_queued = true;
    QMetaObject::invokeMethod(this, &TrafficLog::flush_pending, Qt::QueuedConnection);
}

void TrafficLog::flush_pending()
{
    _flush_queued = false;
    if (_pending.isEmpty())
        return;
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
    _pending.clear();
    clear();
}

} // namespace lc::console
