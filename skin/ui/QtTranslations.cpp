/*
 * Installs Qt's zh_CN translation catalogs from Qt's translations folder and builds an argument
 * vector that sets the web engine's language, while also making Chinese the default QLocale.
 */
#include "skin/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>

bool LoadQtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool base = false;
    for (const char *module : {"qtbase", "qtwebengine"}) {
        // Parented to the application so an installed translator lives as long as it; a failed
        // load deletes it at once.
        auto *translator = new QTranslator(QCoreApplication::instance());
        // The file looked up is e.g. "qtbase_zh_CN" in Qt's translations folder.
        if (!translator->load(QStringLiteral("%1_zh_CN").arg(QLatin1String(module)), folder)) {
            delete translator;
            continue;
        }
        QCoreApplication::installTranslator(translator);
        // Only the qtbase catalog decides the result; a missing web engine catalog is skipped
        // silently.
        if (qstrcmp(module, "qtbase") == 0)
            base = true;
    }
    // The program still works; its file dialogs and message-box buttons are
    // English then, and whoever wonders why finds the reason here.
    if (!base)
        qWarning("Qt's Chinese translations are not in %s (Debian: qt6-translations-l10n); "
                 "Qt's own dialogs stay English",
                 qPrintable(folder));
    return base;
}

std::vector<char *> WithChineseWebEngine(int argc, char **argv)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Static storage keeps the pointer pushed into the vector valid after the function returns.
    static char lang[] = "--lang=zh-CN";
    std::vector<char *> args(argv, argv + argc);
    if (std::none_of(args.begin(), args.end(),
                     [](const char *a) { return qstrncmp(a, "--lang=", 7) == 0; }))
        args.push_back(lang);
    // The trailing null mirrors argv's own terminator.
    args.push_back(nullptr);
    return args;
}
