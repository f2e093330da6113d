#pragma once

#include <QGroupBox>

namespace lc::console {

class Dialogs;
class TrafficLog;

// The "通讯日志" frame: the traffic log with its "保存" and "清空" buttons.
class LogPane : public QGroupBox
{
    Q_OBJECT

public:
    LogPane(Dialogs &dialogs, QWidget *parent = nullptr);

    // Appends at the end and keeps the end in view. The text ends with its own newline.
    void _log(const QString &text);
    void clear_log();
    // Asks for a file and writes the log without its trailing white space, with the platform's
    // line ends; the "[日志已保存] " line follows the file and is not in it.
    void save_log();
    QString text() const;

private:
    Dialogs &_dialogs;
    TrafficLog *text_log;
};

} // namespace lc::console
