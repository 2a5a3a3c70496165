// A fresh database in a temporary folder for tests that build the main
// window (its pages read their lists at creation).
#pragma once

#include "data/logic/DatabasePath.h"
#include "data/logic/SchemaUpgrade.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

// Pages with web views need this when the tests run as root.
inline void PrepareProcessForPages()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray(flags + " --no-sandbox").trimmed());
}

class DataFolderFixture
{
public:
    bool Prepare()
    {
        if (!m_dir.isValid())
            return false;
        const QString db = m_dir.filePath(QStringLiteral("Kestrova.db3"));
        SetDatabasePath(db);
        return UpgradeSchema(db).ok();
    }
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
