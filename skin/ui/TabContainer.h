// The tabbed container pages: a child page of the frame holding a flat,
// two-tone tab control (id 3001, "宋体" 10 pt for normal and selected tabs)
// with two to four pages. Pages are hidden, not destroyed, when another tab
// is chosen, so they keep their state. The first tab added is the active one.
//
//   class CDlgJiZhang : public CTabContainer {
//   public:
//       explicit CDlgJiZhang(QWidget *parent)
//           : CTabContainer(parent, kid::IDD_DLG_JIZHANG, kid::IDC_CONTAINER_PLACEHOLDER) {
//           // create the pages in ascending control id order, add tabs in tab order
//           m_project = new CDlgProject(TabControl());
//           SetPageId(m_project, kid::IDC_PAGE_FIRST);
//           m_journal = new CDlgZiJinLiuShui(TabControl());
//           SetPageId(m_journal, kid::IDC_PAGE_SECOND);
//           AddTab(m_journal, u"记账"_s);
//           AddTab(m_project, u"收支项目"_s);
//           Place(skin::kPageRect);
//       }
//   };
//
// The tab control spans from the placeholder's (left + 1, top) to the
// container's (right - 1, bottom), never negative; with relayoutOnResize it
// follows every size change.
#pragma once

#include "resources/KestrovaIds.h"

#include <QTabWidget>
#include <QWidget>

// The tab control: a QTabWidget in the flat two-tone look.
class CSkinTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit CSkinTabWidget(QWidget *parent = nullptr);
};

class CTabContainer : public QWidget
{
    Q_OBJECT
public:
    CTabContainer(QWidget *parent, int dialogNumber, int placeholderId,
                  bool relayoutOnResize = true, int tabControlId = kid::IDC_TAB);

    CSkinTabWidget *TabControl() const { return m_tab; }
    QWidget *Placeholder() const { return m_placeholder; }
    // The page's control id inside the container (kept as property "controlId";
    // the page's object name stays its dialog number).
    static void SetPageId(QWidget *page, int controlId);
    static int PageId(const QWidget *page);
    // Appends a tab with its page.
    int AddTab(QWidget *page, const QString &caption);
    // Moves the container to its place in the frame.
    void Place(const QRect &geometry);
    // Lays the tab control out against the placeholder.
    void LayoutTabControl();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_placeholder;
    CSkinTabWidget *m_tab;
    bool m_relayoutOnResize;
};
