// Which display platform the programs run on. Workspaces, global hotkeys,
// the tray and the key counter are X11 facilities: in a Wayland session the
// programs go through XWayland unless the user chose a platform.
#pragma once

#include <QByteArray>
#include <QStringList>

struct DisplaySession
{
    QByteArray qtPlatform;     // QT_QPA_PLATFORM
    QByteArray sessionType;    // XDG_SESSION_TYPE
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray x11Display;     // DISPLAY
    QStringList arguments;     // the command line, program name first

    static DisplaySession FromProcess(int argc, char **argv);
};

// The platform to ask for, or empty to leave the toolkit's own choice: "xcb"
// in a Wayland session that offers an X display, when neither the
// environment nor a -platform argument names one.
QByteArray ChooseDisplayPlatform(const DisplaySession &session);

// Applies the choice to this process: construct it before the application
// object, call Forget() once that exists, so that programs we start (a Qt
// browser, say) make their own choice.
class PreferX11Display
{
public:
    PreferX11Display(int argc, char **argv);
    void Forget();
    QByteArray Chosen() const { return m_chosen; }

private:
    QByteArray m_chosen;
};
