#include "console/log/log_pane.h"

#include "console/app/dialogs.h"
#include "console/app/guarded_slot.h"
#include "console/log/log_lines.h"
#include "console/look/look.h"
#include "console/app/texts.h"
#include "console/log/traffic_log.h"

#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace lc::console {

// Up to this size a log is written at once, in a few milliseconds, and the saved line follows the
// click directly. Larger logs are written on a worker thread: a shift's log of hundreds of
// megabytes would hold the window for seconds.
static constexpr qint64 WRITE_AT_ONCE_BYTES = qint64(1) << 20;

LogPane::LogPane(Dialogs &dialogs, FrameClock &clock, QWidget *parent)
    : QGroupBox(texts::LOG_GROUP, parent), _dialogs(dialogs), text_log(new TrafficLog(clock, this)),
      _save_button(new QPushButton(texts::SAVE, this))
{
    text_log->setAccessibleName(texts::LOG_GROUP);
    auto *column = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    auto *clear = new QPushButton(texts::CLEAR, this);
    for (QPushButton *button : {_save_button, clear}) {
        set_width_chars(button, 8, WidthKind::Button);
        bar->addWidget(button);
    }
    connect(_save_button, &QPushButton::clicked, this, guarded(this, &LogPane::save_log));
    connect(clear, &QPushButton::clicked, this, &LogPane::clear_log);
    column->addLayout(bar);
    column->addWidget(text_log, 1);
}

LogPane::~LogPane()
{
    wait_for_save();
}

void LogPane::wait_for_save() const
{
    if (_save_thread)
        _save_thread->wait();
}

void LogPane::_log(const QString &text)
{
    text_log->append_text(text);
}

void LogPane::clear_log()
{
    text_log->clear_all();
}

QString LogPane::text() const
{
    return text_log->full_text();
}

// The reason the file could not be written, or nothing when it was.
static std::optional<QString> write_log(const QString &path, const LogLines::Snapshot &log)
{
    QFile file(path);
    // Text mode writes the platform's line ends (CR LF on Windows).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) || !log.write_to(file) ||
        !file.flush())
        return file.errorString();
    return std::nullopt;
}

void LogPane::save_log()
{
    if (_save_thread)
        return;
    LogLines::Snapshot log = text_log->lines().trimmed_snapshot();
    if (log.is_empty()) {
        _dialogs.information(this, texts::SAVE_LOG_TITLE, texts::LOG_EMPTY);
        return;
    }
    const QString proposed =
        QDateTime::currentDateTime().toString(QStringLiteral("'light_log_'yyyyMMdd_HHmmss'.txt'"));
    const QString path = _dialogs.save_file_name(this, texts::SAVE_DIALOG_TITLE, proposed,
                                                 texts::SAVE_FILTERS, QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    if (log.byte_size() <= WRITE_AT_ONCE_BYTES) {
        finish_save(path, write_log(path, log));
        return;
    }
    auto failure = std::make_shared<std::optional<QString>>();
    _save_thread = QThread::create([path, log = std::move(log), failure] {
        // Nothing may escape the thread's function: it would end the program.
        try {
            *failure = write_log(path, log);
        } catch (const std::exception &error) {
            *failure = QString::fromLocal8Bit(error.what());
        }
    });
    _save_thread->setParent(this);
    connect(_save_thread, &QThread::finished, this, guarded([this, path, failure] {
                _save_thread->deleteLater();
                finish_save(path, *failure);
            }));
    _save_button->setEnabled(false);
    _save_thread->start();
}

void LogPane::finish_save(const QString &path, const std::optional<QString> &failure)
{
    _save_thread = nullptr;
    _save_button->setEnabled(true);
    if (failure) {
        _dialogs.error(this, texts::SAVE_FAILED_TITLE, texts::SAVE_FAILED + QLatin1Char('\n') + *failure);
        return;
    }
    _log(texts::LOG_SAVED + path + QLatin1Char('\n'));
}

} // namespace lc::console
