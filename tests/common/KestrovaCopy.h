// A copy of the real Kestrova in a folder of its own, for end-to-end tests
// that read it over the accessibility bus: its database with one income
// item ("salary"), a config.ini whose maker host answers nobody, a private
// runtime folder, and the environment that exposes it on the bus.
#pragma once

#include "common/Accessibility.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

namespace a11ytest {

inline QString KestrovaExecutable()
{
    return QStringLiteral(KESTROVA_BIN_DIR) + QStringLiteral("/Kestrova");
}

// Copies the program into `dir` and prepares its files; `database` is set to
// the copy's database. False, with `error` said, when a step fails.
inline bool PrepareKestrovaCopy(const QTemporaryDir &dir, QString *database, QString *error)
{
    const auto fail = [error](const QString &what) {
        *error = what;
        return false;
    };
    if (!QFile::copy(KestrovaExecutable(), dir.filePath(QStringLiteral("Kestrova"))))
        return fail(QStringLiteral("the program could not be copied"));
    *database = dir.filePath(QStringLiteral("Kestrova.db3"));
    if (!UpgradeSchema(*database))
        return fail(QStringLiteral("the database could not be made"));
    CppSQLite3DB d;
    d.Open(*database);
    d.Execute(QStringLiteral("insert into Project values (?,?,?);"),
              {QStringLiteral("salary"), QStringLiteral("收入"), QString()});
    d.Close();
    QFile ini(dir.filePath(QStringLiteral("config.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("config.ini could not be written"));
    ini.write("[Maker]\r\nWebHost=127.0.0.1:9\r\n"); // nothing listens there
    ini.close();
    const QString run = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// Starts the prepared copy with accessibility on and its own runtime folder.
inline bool StartKestrovaCopy(const QTemporaryDir &dir, QProcess &app)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QString::fromLatin1(kAlwaysOn), QStringLiteral("1"));
    if (::geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox"));
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(dir.path());
    app.start(dir.filePath(QStringLiteral("Kestrova")), {});
    return app.waitForStarted();
}

} // namespace a11ytest
