/*
 * Provides two ways to answer the same dialog calls: real Qt boxes, and lines on standard error.
 * make_dialogs_from_environment picks one of them from an environment variable. In both, an empty
 * file name means the save was cancelled, and an empty result from open_with_system means there is
 * no failure to tell.
 */
#include "console/message_box_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>

namespace lc::console {

// Blocks in its own event loop until the box is closed, so other events are handled meanwhile.
// Plain text keeps markup in a file name or message from being interpreted.
static void show_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void MessageBoxDialogs::warning(QWidget *parent, const QString &title, const QString &text)
{
    show_box(parent, QMessageBox::Warning, title, text);
}

void MessageBoxDialogs::error(QWidget *parent, const QString &title, const QString &text)
{
    show_box(parent, QMessageBox::Critical, title, text);
}

void MessageBoxDialogs::information(QWidget *parent, const QString &title, const QString &text)
{
    show_box(parent, QMessageBox::Information, title, text);
}

QString MessageBoxDialogs::save_file_name(QWidget *parent, const QString &title, const QString &proposed_name,
                                          const QString &filters, const QString &default_suffix)
{
    QFileDialog dialog(parent, title, proposed_name, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added by Qt when the chosen name has no suffix.
    dialog.setDefaultSuffix(default_suffix);
    dialog.selectFile(proposed_name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Gives an empty string on success, otherwise a message that names the path for the caller to
// show.
QString MessageBoxDialogs::open_with_system(const QString &path)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return {};
    return QStringLiteral("系统没有可打开此类文件的程序, 或拒绝打开: %1").arg(path);
}

static void print_box(const char *kind, const QString &title, const QString &text)
{
    std::fprintf(stderr, "[dialog:%s] %s\n%s\n", kind, title.toUtf8().constData(), text.toUtf8().constData());
    // Flushed at once, so that a reader of the stream gets the box when it occurs.
    std::fflush(stderr);
}

void StderrDialogs::warning(QWidget *, const QString &title, const QString &text)
{
    print_box("warning", title, text);
}

void StderrDialogs::error(QWidget *, const QString &title, const QString &text)
{
    print_box("error", title, text);
}

void StderrDialogs::information(QWidget *, const QString &title, const QString &text)
{
    print_box("information", title, text);
}

QString StderrDialogs::save_file_name(QWidget *, const QString &title, const QString &proposed_name,
                                      const QString &, const QString &)
{
    print_box("save", title, proposed_name);
    return {};
}

// Nothing is opened; the path is printed and success is reported.
QString StderrDialogs::open_with_system(const QString &path)
{
    print_box("open", QStringLiteral("open"), path);
    return {};
}

std::unique_ptr<Dialogs> make_dialogs_from_environment()
{
    // Only the exact value "stderr" selects the printed form; unset or any other value gives real
    // boxes.
    if (qEnvironmentVariable("LIGHT_CONTROLLER_DIALOGS") == QLatin1String("stderr"))
        return std::make_unique<StderrDialogs>();
    return std::make_unique<MessageBoxDialogs>();
}

} // namespace lc::console
