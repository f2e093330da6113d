#pragma once

#include <QStringList>

class QCoreApplication;

namespace lc::console {

// Qt's own texts (standard buttons, the file dialogs and their overwrite question) in the window's
// language, whatever the system's language is: a Chinese window with English dialogs reads as two
// programs. A tree that carries its own catalogues (Windows, or a copied installation) keeps them
// in a "translations" folder beside the executable, which is searched before Qt's own folder.
// Returns the files loaded.
QStringList install_qt_translations(QCoreApplication &app);

} // namespace lc::console
