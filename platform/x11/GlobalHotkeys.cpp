// Hotkeys as passive key grabs on the root window of the toolkit's own
// connection, so the key presses arrive through its event queue and a native
// event filter picks them out. Each combination is grabbed four times (with and
// without NumLock and CapsLock), since the server matches modifiers exactly.
#include "platform/GlobalHotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include "platform/x11/XDisplay.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

struct Grab
{
    unsigned int keycode = 0;
    unsigned int modifiers = 0;
};

unsigned int NumLockMask(Display *display)
{
    unsigned int mask = 0;
    XModifierKeymap *map = XGetModifierMapping(display);
    if (!map)
        return Mod2Mask;
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    for (int mod = 0; mod < 8 && numLock; ++mod) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[mod * map->max_keypermod + k] == numLock)
                mask = 1u << mod;
        }
    }
    XFreeModifiermap(map);
    return mask ? mask : Mod2Mask;
}

KeySym KeySymFor(Qt::Key key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return XK_F1 + (key - Qt::Key_F1);
    return NoSymbol;
}

unsigned int XModifiers(Qt::KeyboardModifiers modifiers)
{
    unsigned int mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= ControlMask;
    if (modifiers & Qt::ShiftModifier)
        mask |= ShiftMask;
    if (modifiers & Qt::AltModifier)
        mask |= Mod1Mask;
    if (modifiers & Qt::MetaModifier)
        mask |= Mod4Mask;
    return mask;
}

} // namespace

struct GlobalHotkeys::Impl : QAbstractNativeEventFilter
{
    Display *display = nullptr;
    Window root = 0;
    unsigned int numLock = Mod2Mask;
    QHash<int, Grab> grabs;
    Handler handler;
    bool filterInstalled = false;
    // Queued presses are delivered to this object: it goes with us, and Qt
    // drops what is still queued for it, so a press never reaches a handler
    // (and whatever it captured) after teardown.
    QObject context;

    QList<unsigned int> Variants() const { return {0u, LockMask, numLock, LockMask | numLock}; }

    void Ungrab(const Grab &grab, int variants)
    {
        const QList<unsigned int> v = Variants();
        for (int i = 0; i < variants && i < v.size(); ++i)
            XUngrabKey(display, static_cast<int>(grab.keycode), grab.modifiers | v.at(i), root);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || grabs.isEmpty())
            return false;
        const auto *generic = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t type = generic->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        const auto *key = static_cast<const xcb_key_press_event_t *>(message);
        const unsigned int relevant = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;
        const unsigned int state = key->state & relevant;
        for (auto it = grabs.cbegin(); it != grabs.cend(); ++it) {
            if (it->keycode != key->detail || it->modifiers != state)
                continue;
            if (type == XCB_KEY_PRESS && handler) {
                // Run outside the event filter: the action may open dialogs.
                const int id = it.key();
                Handler h = handler;
                QMetaObject::invokeMethod(
                    &context, [h, id] { h(id); }, Qt::QueuedConnection);
            }
            return true;
        }
        return false;
    }
};

GlobalHotkeys::GlobalHotkeys() : d(std::make_unique<Impl>())
{
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!app || !app->display())
        return;
    d->display = app->display();
    d->root = DefaultRootWindow(d->display);
    d->numLock = NumLockMask(d->display);
}

GlobalHotkeys::~GlobalHotkeys()
{
    UnregisterAll();
    if (d->filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(d.get());
}

void GlobalHotkeys::SetHandler(Handler handler)
{
    d->handler = std::move(handler);
}

bool GlobalHotkeys::Register(int id, Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    if (!d->display || d->grabs.contains(id))
        return false;
    const KeySym sym = KeySymFor(key);
    if (sym == NoSymbol)
        return false;
    const KeyCode code = XKeysymToKeycode(d->display, sym);
    if (!code)
        return false;
    Grab grab{code, XModifiers(modifiers)};

    // A combination that another client grabbed answers BadAccess; the trap
    // keeps that from reaching the default handler and tells us.
    const QList<unsigned int> variants = d->Variants();
    int done = 0;
    {
        x11::ErrorTrap trap(d->display);
        for (unsigned int variant : variants) {
            XGrabKey(d->display, static_cast<int>(grab.keycode), grab.modifiers | variant, d->root,
                     False, GrabModeAsync, GrabModeAsync);
            if (trap.Failed())
                break;
            ++done;
        }
        if (done != variants.size())
            d->Ungrab(grab, done);
    }
    if (done != variants.size())
        return false;

    d->grabs.insert(id, grab);
    if (!d->filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(d.get());
        d->filterInstalled = true;
    }
    return true;
}

void GlobalHotkeys::Unregister(int id)
{
    const auto it = d->grabs.constFind(id);
    if (it == d->grabs.cend())
        return;
    {
        x11::ErrorTrap trap(d->display);
        d->Ungrab(*it, static_cast<int>(d->Variants().size()));
    }
    d->grabs.erase(it);
}

void GlobalHotkeys::UnregisterAll()
{
    const QList<int> ids = d->grabs.keys();
    for (int id : ids)
        Unregister(id);
}

bool GlobalHotkeys::IsRegistered(int id) const
{
    return d->grabs.contains(id);
}
