/*
 * Builds the log's frame with its buttons and passes text on to the log widget; the pane keeps no
 * copy of its own. Saving takes the full text from the widget, trims its end, asks for a path and
 * writes UTF-8, and each early return leaves the log as it was. The dialogs are held by reference,
 * so they must outlive the pane.
 */
#include "console/log_pane.h"

#include "console/dialogs.h"
#include "console/guarded_slot.h"
#include "console/look.h"
#include "console/texts.h"
#include "console/traffic_log.h"

#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lc::console {

LogPane::LogPane(Dialogs &dialogs, QWidget *parent)
    : QGroupBox(texts::LOG_GROUP, parent), _dialogs(dialogs), text_log(new TrafficLog(this))
{
    text_log->setAccessibleName(texts::LOG_GROUP);
    auto *column = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    auto *save = new QPushButton(texts::SAVE, this);
    auto *clear = new QPushButton(texts::CLEAR, this);
    for (QPushButton *button : {save, clear}) {
        set_width_chars(button, 8, WidthKind::Button);
        bar->addWidget(button);
    }
    connect(save, &QPushButton::clicked, this, guarded(this, &LogPane::save_log));
    connect(clear, &QPushButton::clicked, this, &LogPane::clear_log);
    column->addLayout(bar);
    // The stretch of 1 gives the log the spare height, while the button bar keeps its own.
    column->addWidget(text_log, 1);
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

static QString without_trailing_space(const QString &text)
{
    // Text of nothing but white space shrinks to an empty string, which save_log then reports as
    // an empty log.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

void LogPane::save_log()
{
    const QString text = without_trailing_space(text_log->full_text());
    if (text.isEmpty()) {
        _dialogs.information(this, texts::SAVE_LOG_TITLE, texts::LOG_EMPTY);
        return;
    }
    // The single quotes mark literal text, so the letters inside them are not read as date fields.
    const QString proposed =
        QDateTime::currentDateTime().toString(QStringLiteral("'light_log_'yyyyMMdd_HHmmss'.txt'"));
    const QString path = _dialogs.save_file_name(this, texts::SAVE_DIALOG_TITLE, proposed,
                                                 texts::SAVE_FILTERS, QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // Encoded once, so that the count from write can be compared with the same size. The flush
    // below belongs to the test because write may only fill a buffer, and a full disk can show
    // first when that is emptied.
    const QByteArray bytes = text.toUtf8();
    // Text mode writes the platform's line ends (CR LF on Windows).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        _dialogs.error(this, texts::SAVE_FAILED_TITLE,
                       texts::SAVE_FAILED + QLatin1Char('\n') + file.errorString());
        return;
    }
    file.close();
    _log(texts::LOG_SAVED + path + QLatin1Char('\n'));
}

} // namespace lc::console
