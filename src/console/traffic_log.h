#pragma once

#include <QPlainTextEdit>
#include <QTimer>

namespace lc::console {

// The traffic log: an ordinary editable text that the program only appends to. Lines gathered
// over FLUSH_MS are inserted as one block and the view scrolls to the end once per block; one
// insertion per line costs several times the time and memory at the rates a controller can send.
// Nothing is ever dropped: the log has no length limit.
class TrafficLog : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int FLUSH_MS = 50;

    explicit TrafficLog(QWidget *parent = nullptr);

    void append_text(const QString &text);
    // Inserts what is waiting; called by the timer, and before the text is read.
    void flush_pending();
    QString full_text();
    void clear_all();

private:
    QString _pending;
    QTimer _flush_timer;
};

} // namespace lc::console
