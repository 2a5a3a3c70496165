// Small helpers shared by the X11 implementations: a private display
// connection with RAII, atoms, root properties, and a scope that swallows
// protocol errors (so a failed request never ends the program).
#pragma once

#include <QByteArray>
#include <QList>

#include <X11/Xlib.h>

#include <cstdint>

namespace x11 {

class DisplayConnection
{
public:
    DisplayConnection();
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection &) = delete;
    DisplayConnection &operator=(const DisplayConnection &) = delete;

    explicit operator bool() const { return m_display != nullptr; }
    Display *get() const { return m_display; }
    Window Root() const;
    Atom Intern(const char *name) const;

private:
    Display *m_display = nullptr;
};

// Installs an error handler for its lifetime that records instead of
// aborting. Sync() before reading Failed().
class ErrorTrap
{
public:
    explicit ErrorTrap(Display *display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap &) = delete;
    ErrorTrap &operator=(const ErrorTrap &) = delete;

    bool Failed();
    unsigned char Code() const;

private:
    Display *m_display;
    int (*m_previous)(Display *, XErrorEvent *);
};

// A 32-bit property as a list of values; empty when missing or not readable.
QList<long> CardinalProperty(Display *display, Window window, Atom property, Atom type);
// A byte property (e.g. UTF8_STRING); null when missing.
QByteArray ByteProperty(Display *display, Window window, Atom property, Atom type);

void SendRootMessage(Display *display, Window window, Atom type, long d0, long d1 = 0, long d2 = 0,
                     long d3 = 0, long d4 = 0);

} // namespace x11
