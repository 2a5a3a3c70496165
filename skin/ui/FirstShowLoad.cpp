#include "skin/ui/FirstShowLoad.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// "kestrova.pageload.info=true" in QT_LOGGING_RULES tells when each page
// loaded and when it first painted its rows, for the start-up benchmark.
Q_LOGGING_CATEGORY(lcPageLoad, "kestrova.pageload", QtWarningMsg)

namespace {

bool &DeferredFlag()
{
    static bool deferred = false;
    return deferred;
}

} // namespace

void FirstShowLoad::SetDeferred(bool deferred)
{
    DeferredFlag() = deferred;
}

bool FirstShowLoad::Deferred()
{
    return DeferredFlag();
}

FirstShowLoad::FirstShowLoad(QWidget *page, std::function<void()> load)
    : QObject(page), m_page(page), m_load(std::move(load))
{
    if (!Deferred()) {
        LoadNow();
        return;
    }
    page->installEventFilter(this);
}

void FirstShowLoad::LoadNow()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_page->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    QElapsedTimer took;
    took.start();
    m_load();
    if (lcPageLoad().isInfoEnabled())
        qCInfo(lcPageLoad, "page %s loaded in %lld ms", qPrintable(m_page->objectName()),
               took.elapsed());
    Q_EMIT loaded();
}

void FirstShowLoad::Rearm()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    m_page->installEventFilter(this); // the next show loads
}

void FirstShowLoad::RowsShown()
{
    if (m_rowsTold || !lcPageLoad().isInfoEnabled())
        return;
    m_rowsTold = true;
    // The next paint of the page shows what the read brought.
    m_paintPending = true;
    m_page->installEventFilter(this);
    m_page->update();
}

void FirstShowLoad::MarkLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (!m_paintPending)
        m_page->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
}

bool FirstShowLoad::eventFilter(QObject *watched, QEvent *event)
{
    if (m_paintPending && watched == m_page && event->type() == QEvent::Paint) {
        m_paintPending = false;
        if (m_loaded) // else rearmed meanwhile: the page's next show loads
            m_page->removeEventFilter(this);
        qCInfo(lcPageLoad, "page %s painted its rows", qPrintable(m_page->objectName()));
        return false;
    }
    if (m_loaded || m_waiting)
        return false;
    if (watched == m_page && event->type() == QEvent::Show) {
        QWidget *window = m_page->window();
        if (window->windowHandle() && window->windowHandle()->isExposed()) {
            LoadAfterTurn();
        } else if (window != m_window) {
            // Not on screen yet: the load waits for the window's first paint.
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            m_window->installEventFilter(this);
        }
    } else if (watched == m_window && event->type() == QEvent::Paint) {
        m_window->removeEventFilter(this);
        LoadAfterTurn();
    }
    return false;
}

void FirstShowLoad::LoadAfterTurn()
{
    // After the paint has reached the screen: the rest of this turn flushes it.
    m_waiting = true;
    QTimer::singleShot(0, this, [this] {
        m_waiting = false;
        if (m_page->isVisible())
            LoadNow();
        else if (!m_loaded)
            m_page->installEventFilter(this); // hidden again meanwhile: the next show
    });
}
