// System-wide hotkeys: a key with modifiers that reaches this program whatever
// window has the focus. A combination that another program holds already
// cannot be registered; that is reported by the result, never to the user.
#pragma once

#include <QtCore/qnamespace.h>

#include <functional>
#include <memory>

class GlobalHotkeys
{
public:
    using Handler = std::function<void(int id)>;

    // Hotkeys need a running QGuiApplication on the X11 platform; without one
    // every registration fails.
    GlobalHotkeys();
    ~GlobalHotkeys();
    GlobalHotkeys(const GlobalHotkeys &) = delete;
    GlobalHotkeys &operator=(const GlobalHotkeys &) = delete;

    // Called on the GUI thread with the id of a pressed hotkey.
    void SetHandler(Handler handler);

    // `key` is a Qt key of a character key (Qt::Key_1, Qt::Key_Z ...).
    // False when the id is in use, the key is unknown or the combination is
    // held by another program.
    [[nodiscard]] bool Register(int id, Qt::KeyboardModifiers modifiers, Qt::Key key);
    void Unregister(int id);
    void UnregisterAll();
    bool IsRegistered(int id) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
