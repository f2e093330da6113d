/*
 * Puts up the Qt dialogs behind the Dialogs interface. The three message calls differ only in
 * their icon and share show_box. The file calls return a path, while open_with_system returns an
 * error text, so an empty string means "cancelled" from the former and "done" from the latter.
 */
#include "console/app/message_box_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>

namespace lc::console {

static void show_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // With Qt's default format a text holding something like "<b>" could be rendered as markup
    // instead of being shown as it is.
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
    // A dialog object is needed because the static getSaveFileName takes no default suffix: with
    // "txt" set, a typed "log" comes back as "log.txt".
    QFileDialog dialog(parent, title, proposed_name, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(default_suffix);
    dialog.selectFile(proposed_name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString MessageBoxDialogs::open_file_name(QWidget *parent, const QString &title, const QString &filters)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filters);
}

QString MessageBoxDialogs::open_with_system(const QString &path)
{
    // True means only that the system accepted the request; the program it starts may still fail.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return {};
    return QStringLiteral("系统没有可打开此类文件的程序, 或拒绝打开: %1").arg(path);
}

} // namespace lc::console
