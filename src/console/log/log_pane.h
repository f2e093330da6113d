#pragma once

#include <QGroupBox>

#include <optional>

class QPushButton;
class QThread;

namespace lc::console {

class Dialogs;
class TrafficLog;
class FrameClock;

// The "通讯日志" frame: the traffic log with its "保存" and "清空" buttons.
class LogPane : public QGroupBox
{
    Q_OBJECT

public:
    LogPane(Dialogs &dialogs, FrameClock &clock, QWidget *parent = nullptr);
    ~LogPane() override;

    // Waits for a save in progress, so the file is finished rather than cut off.
    void wait_for_save() const;

    // Appends at the end and keeps the end in view. The text ends with its own newline.
    void _log(const QString &text);
    void clear_log();
    // Asks for a file and writes the log as it is at the moment of asking, without its trailing
    // white space, with the platform's line ends; the "[日志已保存] " line follows once the file
    // is written and is not in it. A large log is written in the background, and "保存" waits
    // for it.
    void save_log();
    QString text() const;

private:
    void finish_save(const QString &path, const std::optional<QString> &failure);

    Dialogs &_dialogs;
    TrafficLog *text_log;
    QPushButton *_save_button;
    QThread *_save_thread = nullptr;
};

} // namespace lc::console
