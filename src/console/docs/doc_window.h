#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;
class QTextBrowser;

namespace lc::console {

class Dialogs;

// A non-modal window that shows one built-in text, styled by its line rules, with a button that
// hands the fuller document to the system. It deletes itself when closed.
class DocWindow : public QWidget
{
    Q_OBJECT

public:
    // Called with the documentation window, so any box it shows stands over that window.
    using DocAction = std::function<void(QWidget *window)>;

    DocWindow(QWidget *owner, const QString &title, const QString &text, const QString &button_label,
              DocAction action, const QFont &base_font);

    QPushButton *doc_button() const { return btn_doc; }
    QPushButton *close_button() const { return btn_close; }
    QTextBrowser *text_view() const { return text_doc; }

private:
    QWidget *_build_bar(const QString &button_label);
    void _build_text(const QString &text, const QFont &base_font);

    QPushButton *btn_doc = nullptr;
    QPushButton *btn_close = nullptr;
    QTextBrowser *text_doc = nullptr;
};

// Raises the window that `window` still refers to, or builds a fresh one owned by `owner` and
// stores it in `window`. Returns the window now showing the text.
DocWindow *open_doc_window(QPointer<DocWindow> &window, QWidget *owner, const QString &title,
                           const QString &text, const QString &button_label, DocWindow::DocAction action,
                           const QFont &base_font);

QFont help_base_font();
QFont protocol_base_font();

// The two windows of the main window. The dialogs are looked up at each press of the document
// button, so a main window may swap its Dialogs object while a documentation window is open.
using DialogsLookup = std::function<Dialogs &()>;
DocWindow *open_help_window(QPointer<DocWindow> &window, QWidget *owner, DialogsLookup dialogs);
DocWindow *open_protocol_window(QPointer<DocWindow> &window, QWidget *owner, DialogsLookup dialogs);

} // namespace lc::console
