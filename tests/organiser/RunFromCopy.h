// Runs a test executable from a copy in a fresh temporary folder, so that
// the program's data folder (config.ini, the database) is that folder and
// nothing lands beside the build's binaries.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

// Returns -1 when already running from the copy (go on with the tests),
// else the copy's exit code.
inline int RunFromTemporaryCopy(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("KESTROVA_TEST_COPY"))
        return -1;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString copy =
        dir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QFile::copy(QCoreApplication::applicationFilePath(), copy))
        return 2;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTROVA_TEST_COPY"), QStringLiteral("1"));
    // Chromium refuses to run as root with its sandbox on.
    if (::geteuid() == 0 && !env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(copy, QCoreApplication::arguments().mid(1));
    if (!p.waitForFinished(-1))
        return 3;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 4;
}

#define KESTROVA_TEST_MAIN_FROM_COPY(TestObject)                                                   \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        if (const int rc = RunFromTemporaryCopy(argc, argv); rc >= 0)                              \
            return rc;                                                                             \
        QApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
