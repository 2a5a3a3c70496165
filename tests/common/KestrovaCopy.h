// A copy of the real Kestrova in a folder of its own, for end-to-end tests
// that read it over the accessibility bus: the bus, its database with one
// income item ("salary"), a config.ini whose maker host answers nobody, a
// private runtime folder, and the environment that exposes it on the bus.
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

struct KestrovaCopy
{
    // Starts the accessibility bus, then prepares the copy and starts it.
    // False, with `error` said, when a step fails.
    bool Start(QString *error)
    {
        const auto fail = [error](const QString &what) {
            *error = what;
            return false;
        };
        if (!bus.Start())
            return fail(QStringLiteral("no accessibility bus (a private session bus and "
                                       "at-spi2-core)"));
        if (!QFile::copy(KestrovaExecutable(), dir.filePath(QStringLiteral("Kestrova"))))
            return fail(QStringLiteral("the program could not be copied"));
        database = dir.filePath(QStringLiteral("Kestrova.db3"));
        if (const SchemaUpgradeResult schema = UpgradeSchema(database); !schema.ok())
            return fail(QStringLiteral("the database could not be made: %1")
                            .arg(schema.failure ? schema.failure->Message() : QString()));
        CppSQLite3DB d;
        d.Open(database);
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

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.insert(QString::fromLatin1(kAlwaysOn), QStringLiteral("1"));
        if (::geteuid() == 0)
            env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       QStringLiteral("--no-sandbox"));
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(dir.path());
        // Kept in a file (an unread pipe could stall the copy) for Said().
        app.setStandardOutputFile(QProcess::nullDevice());
        app.setStandardErrorFile(dir.filePath(QStringLiteral("stderr.log")));
        app.start(dir.filePath(QStringLiteral("Kestrova")), {});
        if (!app.waitForStarted())
            return fail(QStringLiteral("the program did not start"));
        return true;
    }

    // Whether the copy still runs, and the end of what it wrote to stderr:
    // for the message of a test that waited for it in vain.
    QString Said() const
    {
        QFile log(dir.filePath(QStringLiteral("stderr.log")));
        const QString text = log.open(QIODevice::ReadOnly)
                                 ? QString::fromLocal8Bit(log.readAll().right(2000))
                                 : QString();
        return (app.state() == QProcess::Running
                    ? QStringLiteral("the copy runs; it said:\n")
                    : QStringLiteral("the copy has ended; it said:\n")) +
               text;
    }

    // One number read from the copy's database.
    int Count(const QString &sql) const
    {
        CppSQLite3DB db;
        db.Open(database);
        const int n = db.QueryInt(sql);
        db.Close();
        return n;
    }

    Bus bus;
    QTemporaryDir dir;
    QString database;
    QProcess app; // last, so it goes first
};

} // namespace a11ytest
