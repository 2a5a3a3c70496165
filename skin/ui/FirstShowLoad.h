// When a page reads its rows. Normally at once, as the page is made. While
// deferred loading is on (the program turns it on before it builds its
// window), a page reads them when it is first shown, one turn of the event
// loop after the window it is in has painted once: the window appears at
// once whatever the size of the database, the page the user sees fills
// right after, and a page never opened reads nothing.
//
//   m_load = new FirstShowLoad(this, [this] { m_grid->Reload(); });
//   ...
//   if (m_load->Loaded()) m_grid->Reload(); // a later reload, only once loaded
//
// A load that could not read (the database held by another program, or not
// readable) is no load: the page says so with Rearm(), and reads again the
// next time it is shown.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

class FirstShowLoad : public QObject
{
    Q_OBJECT
public:
    // Turns deferred loading on or off for pages made from now on.
    static void SetDeferred(bool deferred);
    static bool Deferred();

    // A child of `page`. Runs `load` at once unless deferred loading is on.
    FirstShowLoad(QWidget *page, std::function<void()> load);

    // True once the load ran (or is running).
    bool Loaded() const { return m_loaded; }
    // Runs the load now unless it ran before.
    void LoadNow();
    // The load failed to read: Loaded() is false again and the page runs the
    // load the next time it is shown (the failure was already told).
    void Rearm();
    // A read of the page's own did what the load does (a search after a
    // failed load): no load is due on the next show.
    void MarkLoaded();
    // The first load's rows are in the page now (its read on another thread
    // finished): the page's next paint is the one that shows them, which the
    // page-load log tells ("painted its rows") for the start-up benchmark.
    void RowsShown();

Q_SIGNALS:
    // The first load ran.
    void loaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadAfterTurn();

    QWidget *m_page;
    QWidget *m_window = nullptr;
    std::function<void()> m_load;
    bool m_loaded = false;
    bool m_waiting = false;
    bool m_paintPending = false;
    bool m_rowsTold = false;
};
