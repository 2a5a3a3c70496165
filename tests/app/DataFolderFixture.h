// A fresh database in a temporary folder for tests that build the main
// window (its pages read their lists at creation).
#pragma once

#include "app/AppContext.h"
#include "data/logic/SchemaUpgrade.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

#include <optional>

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
        m_context.emplace(db);
        return UpgradeSchema(m_context->database).ok();
    }
    QString Folder() const { return m_dir.path(); }
    // The context the window of the test is made with (after Prepare()).
    AppContext &Context() { return *m_context; }

private:
    QTemporaryDir m_dir;
    std::optional<AppContext> m_context;
};
