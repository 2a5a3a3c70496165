// Answers the next modal window of a type: the action runs once the window
// is the active modal widget, inside its own event loop.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

template <typename T> void OnNextModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("modal-driver"));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start(10);
}

// Answers the next message box with `button`, keeping its caption and text.
struct BoxSeen
{
    QString caption;
    QString text;
    QString objectName;
    bool seen = false;
};

inline void AnswerNextBox(BoxSeen *seen, QMessageBox::StandardButton button)
{
    OnNextModal<QMessageBox>([seen, button](QMessageBox *box) {
        seen->caption = box->windowTitle();
        seen->text = box->text();
        seen->objectName = box->objectName();
        seen->seen = true;
        box->done(button);
    });
}

// Counts the window thread's 10 ms ticks until the next message box shows,
// then answers it: a read that blocked the window's thread holds the ticks
// back until it gives up, one on its reader thread does not.
struct TicksUntilBox
{
    TicksUntilBox()
    {
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout, [this] { ++ticks; });
        probe.start();
        OnNextModal<QMessageBox>([this](QMessageBox *box) {
            atBox = ticks;
            boxName = box->objectName();
            box->done(QMessageBox::Ok);
        });
    }
    bool BoxShown() const { return atBox >= 0; }

    QTimer probe;
    int ticks = 0;
    int atBox = -1; // the ticks counted when the box showed
    QString boxName;
};

// Drops the answers no window asked for (call from each test's cleanup()).
inline void CancelPendingModals()
{
    const auto timers =
        qApp->findChildren<QTimer *>(QStringLiteral("modal-driver"), Qt::FindDirectChildrenOnly);
    for (QTimer *t : timers)
        delete t;
}
