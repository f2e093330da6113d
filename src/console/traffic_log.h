#pragma once

#include <QPlainTextEdit>

namespace lc::console {

// The traffic log: an ordinary editable text that the program only appends to. Lines written in
// one event-loop turn are inserted as one block and the view scrolls to the end once per block;
// one insertion per line costs far more time and memory at the rates a controller can send.
// Nothing is ever dropped: the log has no length limit.
class TrafficLog : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TrafficLog(QWidget *parent = nullptr);

    void append_text(const QString &text);
    // Inserts what is waiting; called by the event loop, and before the text is read or cleared.
    void flush_pending();
    QString full_text();
    void clear_all();

private:
    QString _pending;
    bool _flush_queued = false;
};

} // namespace lc::console
