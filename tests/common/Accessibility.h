// End-to-end tests that find controls by their accessible names instead of
// pixel coordinates: the program runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
// on the session bus of scripts/x11-session, the accessibility bus is started
// here, and tests/common/atspi_tool.py (python3-pyatspi) reads its tree.
//
//   a11ytest::Bus bus;                        // before the program starts
//   QVERIFY(bus.Start());
//   env.insert(a11ytest::kAlwaysOn, "1");     // in the program's environment
//   auto save = a11ytest::Find(pid, "push button", "保存");
//   QVERIFY(save);  x11test clicks save->Centre(), or:
//   QVERIFY(a11ytest::Press(pid, "push button", "保存"));
//   QCOMPARE(a11ytest::Focused(pid)->name, "记收入");
#pragma once

#include "common/X11Tools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QThread>

#include <optional>

namespace a11ytest {

inline constexpr const char *kAlwaysOn = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON";

struct Node
{
    QString role; // AT-SPI's role name: "push button", "text", "combo box"...
    QString name;
    QRect extents; // on the screen
    QString path;  // child indexes from the application, for messages
    QPoint Centre() const { return extents.center(); }
};

// The accessibility bus the tool reads; empty: the one it finds itself.
inline QString &ToolBusAddress()
{
    static QString address;
    return address;
}

// The accessibility bus of the test's session bus (the X session's own).
class Bus
{
public:
    Bus() = default;
    Bus(const Bus &) = delete;
    Bus &operator=(const Bus &) = delete;
    ~Bus()
    {
        ToolBusAddress().clear();
        if (m_launcher.state() != QProcess::NotRunning) {
            m_launcher.terminate();
            if (!m_launcher.waitForFinished(3000)) {
                m_launcher.kill();
                m_launcher.waitForFinished(1000);
            }
        }
    }
    // False without a private session bus or the launcher. The launcher of
    // an earlier test may still own the bus's name, or have left its address
    // on the X root window, while it goes: the program asks the session bus
    // for the accessibility bus once ours owns the name, and the tool, which
    // would read the root window first, is given the address itself. (Qt 6.4
    // never registers when AT_SPI_BUS_ADDRESS is set, so the program must not
    // be given it.)
    bool Start()
    {
        if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
            return false;
        ToolBusAddress().clear();
        x11test::WaitFor([] { return OwnerPid() == 0; }, 10000);
        // Its bus daemon outlives the test by a moment: it must not hold the
        // test's output open.
        m_launcher.setStandardOutputFile(QProcess::nullDevice());
        m_launcher.setStandardErrorFile(QProcess::nullDevice());
        m_launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                         {QStringLiteral("--launch-immediately")});
        if (!m_launcher.waitForStarted(5000))
            return false;
        // Ours once it owns org.a11y.Bus; then it tells its address.
        if (!x11test::WaitFor([this] { return OwnerPid() == m_launcher.processId(); }, 10000))
            return false;
        const QString reply =
            Ask({QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                 QStringLiteral("org.a11y.Bus.GetAddress")});
        const QString address = reply.section(u'"', 1, 1);
        if (address.isEmpty())
            return false;
        ToolBusAddress() = address;
        return true;
    }

private:
    // A method call on the session bus; its printed reply.
    static QString Ask(const QStringList &call)
    {
        return x11test::Run(
            QStringLiteral("dbus-send"),
            QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply")} + call);
    }
    // The process that owns org.a11y.Bus; 0 when none does.
    static qint64 OwnerPid()
    {
        const QString reply = Ask(
            {QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
             QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
             QStringLiteral("string:org.a11y.Bus")});
        return reply.section(QStringLiteral("uint32 "), 1, 1).trimmed().toLongLong();
    }

    QProcess m_launcher;
};

inline QString ToolPath()
{
    return QStringLiteral(KESTROVA_SOURCE_DIR "/tests/common/atspi_tool.py");
}

inline std::optional<Node> ParseNode(const QByteArray &line)
{
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.isEmpty())
        return std::nullopt;
    QStringList path;
    for (const QJsonValue &v : o.value(QStringLiteral("path")).toArray())
        path.append(QString::number(v.toInt()));
    return Node{o.value(QStringLiteral("role")).toString(),
                o.value(QStringLiteral("name")).toString(),
                QRect(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                      o.value(QStringLiteral("w")).toInt(), o.value(QStringLiteral("h")).toInt()),
                path.join(u'/')};
}

// Runs the tool; its standard output, or nothing when it failed.
inline std::optional<QByteArray> Tool(const QStringList &args, int timeoutMs = 30000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!ToolBusAddress().isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), ToolBusAddress());
        p.setProcessEnvironment(env);
    }
    // Debian's python, which has python3-pyatspi (not one a user put first on PATH).
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{ToolPath()} + args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

// Every showing object of the program (table cells only with `cells`).
inline QList<Node> Tree(qint64 pid, bool cells = false)
{
    QList<Node> nodes;
    QStringList args{QStringLiteral("tree"), QString::number(pid)};
    if (cells)
        args.append(QStringLiteral("--cells"));
    if (const auto out = Tool(args))
        for (const QByteArray &line : out->split('\n'))
            if (auto n = ParseNode(line))
                nodes.append(*n);
    return nodes;
}

inline std::optional<Node> Find(qint64 pid, const QString &role, const QString &name)
{
    const auto out = Tool({QStringLiteral("find"), QString::number(pid), role, name});
    return out ? ParseNode(out->trimmed()) : std::nullopt;
}

// Waits until a showing object with that role and name is there.
inline std::optional<Node> WaitFor(qint64 pid, const QString &role, const QString &name,
                                   int ms = 15000)
{
    std::optional<Node> found;
    x11test::WaitFor([&] { return bool(found = Find(pid, role, name)); }, ms);
    return found;
}

// Runs the object's first action (a button's press).
inline bool Press(qint64 pid, const QString &role, const QString &name)
{
    return Tool({QStringLiteral("press"), QString::number(pid), role, name}).has_value();
}

inline std::optional<Node> Focused(qint64 pid)
{
    const auto out = Tool({QStringLiteral("focused"), QString::number(pid)});
    return out ? ParseNode(out->trimmed()) : std::nullopt;
}

// Presses Tab (xdotool, to the focused window) until the focus is on the
// object with that name; false after `limit` presses.
inline bool TabTo(qint64 pid, const QString &name, int limit = 40)
{
    for (int i = 0; i < limit; ++i) {
        if (const auto f = Focused(pid); f && f->name == name)
            return true;
        x11test::Xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        QThread::msleep(150);
    }
    const auto f = Focused(pid);
    return f && f->name == name;
}

} // namespace a11ytest
