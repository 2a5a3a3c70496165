// The "里程表" page: key presses and left and right clicks of the whole
// display, counted by the KestrovaHook library and shown on three
// seven-segment displays. Without the library the displays keep "0".
#pragma once

#include <QEvent>
#include <QLibrary>
#include <QWidget>

#include <atomic>

class CLEDScreen;

class CDlgKeyboard : public QWidget
{
    Q_OBJECT
public:
    // The event the library's callback posts when a count changes.
    static constexpr int kCountsChanged = QEvent::User + 100;

    explicit CDlgKeyboard(QWidget *parent = nullptr);
    // Loads the counter from `library` instead (a base name or a path).
    CDlgKeyboard(const QString &library, QWidget *parent);
    ~CDlgKeyboard() override;

    bool HookLoaded() const { return m_start != nullptr; }
    int KeyCount() const { return m_keys; }
    int LeftCount() const { return m_left; }
    int RightCount() const { return m_right; }

protected:
    bool event(QEvent *event) override;

private:
    using Notify = void (*)(void *);
    using StartFn = int (*)(Notify, void *);
    using VoidFn = void (*)();
    using CountFn = int (*)();

    void SetUp(const QString &library);
    void LoadHook(const QString &library);
    void UpdateCounts();
    static void OnHookNotify(void *context);

    CLEDScreen *m_keyboard = nullptr;
    CLEDScreen *m_lbutton = nullptr;
    CLEDScreen *m_rbutton = nullptr;

    QLibrary m_library;
    StartFn m_start = nullptr;
    VoidFn m_stop = nullptr;
    CountFn m_getKeys = nullptr;
    CountFn m_getLeft = nullptr;
    CountFn m_getRight = nullptr;
    VoidFn m_resetMouse = nullptr;
    VoidFn m_resetKeys = nullptr;

    int m_keys = 0;
    int m_left = 0;
    int m_right = 0;
    std::atomic_bool m_pending{false};
};
