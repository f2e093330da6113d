/*
 * Installs the Chinese catalogue for Qt's own texts from the first folder that yields it; where
 * none does, the list returned is empty and no error is raised.
 */
#include "console/app/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace lc::console {

QStringList install_qt_translations(QCoreApplication &app)
{
    // qtbase holds the dialogs and buttons.
    static const char *const CATALOGUES[] = {"qtbase_zh_CN"};
    const QStringList folders = {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    QStringList loaded;
    for (const char *catalogue : CATALOGUES) {
        for (const QString &folder : folders) {
            // A translator that fails to load or install is deleted here; a successful one is
            // released and lives on as a child of app.
            auto translator = std::make_unique<QTranslator>(&app);
            if (translator->load(QLatin1String(catalogue), folder) &&
                QCoreApplication::installTranslator(translator.get())) {
                loaded << translator.release()->filePath();
                break;
            }
        }
    }
    return loaded;
}

} // namespace lc::console
