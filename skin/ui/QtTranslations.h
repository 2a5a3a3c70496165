// Qt's own texts in the interface's language. The interface is Chinese
// whatever the system's locale, so the standard dialogs (file chooser,
// message-box buttons, the overwrite question) must be too:
//
//   QApplication app(argc, argv);
//   LoadQtTranslations();   // Debian's qt6-translations-l10n, zh_CN
#pragma once

// Installs the zh_CN catalogs of Qt's modules found in Qt's translations
// folder; true when the base catalog (qtbase) was loaded.
bool LoadQtTranslations();
