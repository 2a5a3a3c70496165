/*
 * Reads the environment and command line into a DisplaySession, and ChooseDisplayPlatform decides
 * from it whether to ask for "xcb". PreferX11Display applies that choice by setting
 * QT_QPA_PLATFORM before the application object exists. Forget later removes the variable, but
 * only while it still holds the value this class set.
 */
#include "platform/DisplayPlatform.h"

#include <QtGlobal>

DisplaySession DisplaySession::FromProcess(int argc, char **argv)
{
    DisplaySession s;
    s.qtPlatform = qgetenv("QT_QPA_PLATFORM");
    s.sessionType = qgetenv("XDG_SESSION_TYPE");
    s.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    s.x11Display = qgetenv("DISPLAY");
    // Stops at argc or at the first null argv entry, whichever comes first.
    for (int i = 0; i < argc && argv[i]; ++i)
        s.arguments.append(QString::fromLocal8Bit(argv[i]));
    return s;
}

QByteArray ChooseDisplayPlatform(const DisplaySession &session)
{
    // A QT_QPA_PLATFORM made only of blanks counts as unset.
    if (!session.qtPlatform.trimmed().isEmpty())
        return {};
    // The toolkit takes "-platform name" and "--platform name" (and the
    // "=" forms); the program name is not an option.
    for (qsizetype i = 1; i < session.arguments.size(); ++i) {
        const QString &a = session.arguments.at(i);
        if (a == QLatin1String("-platform") || a == QLatin1String("--platform") ||
            a.startsWith(QLatin1String("-platform=")) || a.startsWith(QLatin1String("--platform=")))
            return {};
    }
    // Example: WAYLAND_DISPLAY=wayland-0 with DISPLAY=:0 gives "xcb". XDG_SESSION_TYPE="Wayland "
    // also counts, after trimming and lowering. Without DISPLAY the result is empty.
    const bool wayland =
        !session.waylandDisplay.isEmpty() || session.sessionType.trimmed().toLower() == "wayland";
    // Without an X display (no XWayland) there is nothing to go to.
    if (!wayland || session.x11Display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

PreferX11Display::PreferX11Display(int argc, char **argv)
    : m_chosen(ChooseDisplayPlatform(DisplaySession::FromProcess(argc, argv)))
{
    if (!m_chosen.isEmpty())
        qputenv("QT_QPA_PLATFORM", m_chosen);
}

void PreferX11Display::Forget()
{
    // Unset only when it still equals the chosen value, so a value changed meanwhile is kept.
    if (!m_chosen.isEmpty() && qgetenv("QT_QPA_PLATFORM") == m_chosen)
        qunsetenv("QT_QPA_PLATFORM");
}
