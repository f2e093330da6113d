#pragma once

#include <QString>

class QWidget;

// Where the shipped documents lie and how they are handed to the system. Every lookup takes the
// executable's directory as an argument (defaulting to the real one), so tests point it at a
// temporary tree instead of copying executables around.
namespace lc::console {

class Dialogs;

// Absolute path of the directory that holds the running executable.
QString app_dir();

// The program's own copies of the documents, relative to the executable so an installed tree can
// be moved as a whole.
QString shipped_docs_dir(const QString &base_dir = app_dir());

// A copy beside the executable wins; otherwise the shipped copy when the program has its shipped
// folder; otherwise the (missing) path beside the executable, for the caller to report.
QString resource_path(const QString &name, const QString &base_dir = app_dir());

QString md_doc_path(const QString &base_dir = app_dir());
// The vendor table in the "视觉光源控制器描述" folder next to the executable's directory comes
// first, then resource_path's candidates.
QString protocol_doc_path(const QString &base_dir = app_dir());

void open_md_doc(Dialogs &dialogs, QWidget *parent, const QString &base_dir = app_dir());
void open_protocol_doc(Dialogs &dialogs, QWidget *parent, const QString &base_dir = app_dir());

// Hands a file to the program the system associates with it, without waiting for that program.
// A missing file gets a warning naming its absolute path; a refusal gets the system's reason.
void start_file(Dialogs &dialogs, QWidget *parent, const QString &path, const QString &title,
                const QString &not_found_message);

} // namespace lc::console
