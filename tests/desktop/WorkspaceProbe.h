// What the window manager reports, read with wmctrl, and the processes that
// run a given executable. Shared by the workspace tests.
#pragma once

#include "common/X11Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace probe {

using x11test::Run;

struct Desktops
{
    QStringList names;
    int current = -1;
};

inline Desktops ReadDesktops()
{
    Desktops d;
    static const QRegularExpression line(
        QStringLiteral(R"(^(\d+)\s+([*-])\s.*WA: \S+ \S+\s+(.*)$)"));
    const QStringList lines = Run(QStringLiteral("wmctrl"), {QStringLiteral("-d")})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &l : lines) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            continue;
        d.names.append(m.captured(3).trimmed());
        if (m.captured(2) == QLatin1String("*"))
            d.current = m.captured(1).toInt();
    }
    return d;
}

// Live processes whose executable is `path`.
inline QList<qint64> Pids(const QString &path)
{
    QList<qint64> pids;
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok)
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (!exe.isEmpty() && exe == wanted)
            pids.append(pid);
    }
    return pids;
}

struct WindowInfo
{
    QString id;
    int desktop = -100; // -100: no such window
};

// The managed, shown window of process `pid` (wmctrl -l -p), if any.
inline WindowInfo WindowOf(qint64 pid)
{
    WindowInfo info;
    const QStringList lines =
        Run(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-p")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &l : lines) {
        const QStringList f = l.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 3 && f.at(2).toLongLong() == pid) {
            info.id = f.at(0);
            info.desktop = f.at(1).toInt();
        }
    }
    return info;
}

} // namespace probe
