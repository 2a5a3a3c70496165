// Qt's own texts in the interface's language. The interface is Chinese
// whatever the system's locale, so the standard dialogs (file chooser,
// message-box buttons, the overwrite question) must be too:
//
//   QApplication app(argc, argv);
//   LoadQtTranslations();   // Debian's qt6-translations-l10n, zh_CN
#pragma once

#include <vector>

// Installs the zh_CN catalogs of Qt's modules found in Qt's translations
// folder; true when the base catalog (qtbase) was loaded.
bool LoadQtTranslations();

// The program's arguments for QApplication with the web engine's language
// set to Chinese (--lang=zh-CN, which its error pages and texts follow)
// unless they name one already. The engine ignores the arguments when
// QTWEBENGINE_CHROMIUM_FLAGS is set and then follows the default QLocale,
// which becomes Chinese too. The result ends with a null pointer; its
// size() - 1 is the count.
std::vector<char *> WithChineseWebEngine(int argc, char **argv);
