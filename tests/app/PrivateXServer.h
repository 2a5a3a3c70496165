// An X server of the test's own (Xvfb with the openbox window manager and,
// on request, the tint2 panel as tray host), for sessions the shared X
// session cannot stand for: no tray host at all, or a host that goes away.
// Start() runs before the application object and points DISPLAY at it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace privatex {

inline QList<pid_t> &Children()
{
    static QList<pid_t> pids;
    return pids;
}

inline void StopAll()
{
    QList<pid_t> &pids = Children();
    for (qsizetype i = pids.size() - 1; i >= 0; --i) {
        ::kill(pids.at(i), SIGTERM);
        ::waitpid(pids.at(i), nullptr, 0);
    }
    pids.clear();
}

// Starts a program with its output to /dev/null, or to `log` when given.
inline pid_t Spawn(const QList<QByteArray> &args, int keepFd = -1, const QByteArray &log = {})
{
    // Everything the child needs is made before the fork: only plain system
    // calls run between fork and exec.
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = log.isEmpty()
                            ? ::open("/dev/null", O_WRONLY)
                            : ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd)
                ::close(fd);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid > 0)
        Children().append(pid);
    return pid;
}

inline bool Quiet(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool Alive(pid_t pid)
{
    return ::waitpid(pid, nullptr, WNOHANG) == 0;
}

// Xvfb and openbox, once; false when either does not come up.
inline bool StartOnce(const QByteArray &log)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t x = Spawn({"Xvfb", "-displayfd", QByteArray::number(fds[1]), "-screen", "0",
                           "1024x768x24", "-nolisten", "tcp"},
                          fds[1], log);
    ::close(fds[1]);
    if (x <= 0) {
        ::close(fds[0]);
        return false;
    }
    char buffer[32] = {};
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    if (n <= 0)
        return false;
    const QByteArray display = ':' + QByteArray(buffer, int(n)).trimmed();
    qputenv("DISPLAY", display);
    const pid_t wm = Spawn({"openbox", "--sm-disable"}, -1, log);
    if (wm <= 0)
        return false;
    for (int i = 0; i < 150; ++i) {
        if (Quiet(QStringLiteral("wmctrl"), {QStringLiteral("-m")}))
            return true;
        if (!Alive(x) || !Alive(wm))
            return false;
        QThread::msleep(100);
    }
    return false;
}

// Xvfb and openbox; a loaded machine may need a second start. False when
// neither start came up: DISPLAY is then as it was. What the servers said
// in a start that failed is on stderr.
inline bool Start()
{
    // The list StopAll reads is made first, so that it is destroyed only
    // after StopAll has run at exit.
    static const bool registered = (Children(), std::atexit(StopAll) == 0);
    Q_UNUSED(registered);
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray log = "/tmp/privatex-" + QByteArray::number(::getpid()) + ".log";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (StartOnce(log)) {
            ::unlink(log.constData());
            return true;
        }
        StopAll();
        qputenv("DISPLAY", display);
        std::fprintf(stderr,
                     "privatex: no private X server with a window manager (attempt %d); "
                     "Xvfb and openbox said:\n",
                     attempt);
        if (FILE *f = std::fopen(log.constData(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, f))
                std::fputs(line, stderr);
            std::fclose(f);
        }
        ::unlink(log.constData());
    }
    return false;
}

// The tint2 panel, which hosts the tray; its pid, to stop it again.
inline pid_t StartTrayHost()
{
    return Spawn({"tint2"});
}

inline void Stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    Children().removeAll(pid);
}

} // namespace privatex
