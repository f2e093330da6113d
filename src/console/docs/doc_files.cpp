/*
 * Finds the documents by path and opens them through the dialogs object. The path functions only
 * choose a candidate and may return one that does not exist; start_file makes the final check and
 * tells the user. Each open function pairs one lookup with its own title and message.
 */
#include "console/docs/doc_files.h"

#include "console/app/dialogs.h"
#include "console/docs/doc_texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace lc::console {

namespace {

// cleanPath resolves ".." in the text alone, without touching the disk: "/opt/lc/bin" joined with
// "../share" gives "/opt/lc/share".
QString joined(const QString &dir, const QString &name)
{
    return QDir::cleanPath(dir + u'/' + name);
}

} // namespace

QString app_dir()
{
    return QCoreApplication::applicationDirPath();
}

QString shipped_docs_dir(const QString &base_dir)
{
#ifdef Q_OS_WIN
    // A Windows deployment is one folder: the documents sit in "docs" beside the executable.
    return joined(base_dir, QStringLiteral("docs"));
#else
    // Installed as a prefix tree: bin/ holds the executable, share/ the data.
    return joined(base_dir, QStringLiteral("../share/light_controller/docs"));
#endif
}

QString resource_path(const QString &name, const QString &base_dir)
{
    const QString beside_executable = joined(base_dir, name);
    if (QFileInfo::exists(beside_executable))
        return beside_executable;
    const QString shipped_dir = shipped_docs_dir(base_dir);
    // Only the folder is checked, not the file in it. A document missing from an existing shipped
    // folder is thus reported with its path there, not beside the executable.
    if (QFileInfo(shipped_dir).isDir())
        return joined(shipped_dir, name);
    return beside_executable;
}

QString md_doc_path(const QString &base_dir)
{
    return resource_path(docs::MD_DOC_NAME, base_dir);
}

// With the executable in "/opt/lc/bin", the first candidate lies in the vendor folder under
// "/opt/lc".
QString protocol_doc_path(const QString &base_dir)
{
    const QString vendor_folder_copy =
        joined(base_dir, u"../"_s + docs::VENDOR_FOLDER + u'/' + docs::PROTOCOL_DOC_NAME);
    if (QFileInfo::exists(vendor_folder_copy))
        return vendor_folder_copy;
    return resource_path(docs::PROTOCOL_DOC_NAME, base_dir);
}

void open_md_doc(Dialogs &dialogs, QWidget *parent, const QString &base_dir)
{
    start_file(dialogs, parent, md_doc_path(base_dir), docs::MD_DOC_BOX_TITLE, docs::MD_DOC_NOT_FOUND);
}

void open_protocol_doc(Dialogs &dialogs, QWidget *parent, const QString &base_dir)
{
    start_file(dialogs, parent, protocol_doc_path(base_dir), docs::PROTOCOL_DOC_BOX_TITLE,
               docs::PROTOCOL_DOC_NOT_FOUND);
}

void start_file(Dialogs &dialogs, QWidget *parent, const QString &path, const QString &title,
                const QString &not_found_message)
{
    // A relative path is resolved against the current working directory, so the warning can name
    // the exact place searched.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo::exists(absolute)) {
        dialogs.warning(parent, title, not_found_message + u":\n"_s + QDir::toNativeSeparators(absolute));
        return;
    }
    // An empty string means the system took the file; other text is the reason shown in the error
    // box.
    const QString refusal = dialogs.open_with_system(absolute);
    if (!refusal.isEmpty())
        dialogs.error(parent, title, docs::CANNOT_OPEN_DOC + u'\n' + refusal);
}

} // namespace lc::console
