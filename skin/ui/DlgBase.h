// CDlgBase: the skinned, frameless main window of both programs. It paints
// its background, three translucent bands, border, caption text, two caption
// buttons and eight navigation buttons, and shows one page at a time.
//
// Use (a derived window, e.g. Cartwyn's CCartwynDlg):
//
//   FrameConfig cfg;                       // defaults are Kestrova's values
//   cfg.minSize = skin::kCartwynFrameSize;
//   cfg.back = skin::kListHeadingColour;
//   cfg.caption = u"Cartwyn"_s;
//   cfg.closeImages = {cid::IDB_PNG_CLOSE_NORMAL, ...};   // normal, hover, pressed
//   cfg.minimizeImages = {cid::IDB_PNG_MIN_NORMAL, ...};
//   cfg.navIcons = {cid::IDB_PNG_NAV_SHOP, ...};          // eight, left to right
//
//   CCartwynDlg::CCartwynDlg() : CDlgBase(MakeConfig()) {
//       // create the pages in creation order, children of the frame; each
//       // places itself (move/resize) in its own constructor
//       m_shop = new CDlgShop(this);
//       ...
//       SetNavigationPage(cid::IDC_NAV_SHOP, m_shop); // navigation id -> page
//       ...
//       SetSwitchOrder({m_shop, m_dianPu, ...});  // order of show/hide calls
//       ShowPage(m_shop);                  // the first page is shown
//   }
//
// Clicks: DispatchClick() sends id 1 to OnCloseClick(), id 4 to
// OnMinimizeClick() and 10..17 to OnNavigationClick(id); override those.
// Defaults: close ends the dialog (OnCloseButton: hides and emits
// DialogEnded(), connect it to QApplication::quit), minimise minimises,
// navigation shows the page set for the id. A window-manager close (Alt+F4)
// also goes to OnCloseButton().
//
// Keys: Alt+1 .. Alt+8 press the eight navigation buttons (their tooltips
// say so; NavigationShortcut(id) gives the key). Enter is swallowed for every widget inside the
// frame (an application event filter); override FilterKey() to change that (e.g. also Esc), or give
// a widget the dynamic property "skinPassEnter" = true to let Enter reach it.
//
// Sizing: NcHitTest() answers the hit-test table (3 px sizing zones); a
// press there starts the window manager's resize, a press anywhere else
// outside a button starts its move. Override NcHitTest to change that.
#pragma once

#include "resources/KestrovaIds.h"
#include "skin/logic/FrameMouse.h"
#include "skin/logic/SkinGeometry.h"
#include "skin/ui/ControlBase.h"
#include "skin/ui/SkinMetrics.h"

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QSize>
#include <QWidget>
#include <array>

class QKeyEvent;

struct FrameConfig
{
    int dialogNumber = kid::IDD_KESTROVA_DIALOG; // the frame's object name
    QSize minSize = skin::kFrameSize;
    QColor back = skin::kFrameColour;
    QString caption = QStringLiteral("Tallymoor 2.0");
    std::array<int, 3> closeImages{kid::IDB_PNG_CLOSE, kid::IDB_PNG_CLOSE_HOVER,
                                   kid::IDB_PNG_CLOSE_PRESSED};
    std::array<int, 3> minimizeImages{kid::IDB_PNG_MIN, kid::IDB_PNG_MIN_HOVER,
                                      kid::IDB_PNG_MIN_PRESSED};
    std::array<int, 8> navIcons{kid::IDB_PNG_NAV_MEMO,    kid::IDB_PNG_NAV_ADDRESSBOOK,
                                kid::IDB_PNG_NAV_JIZHANG, kid::IDB_PNG_NAV_SHOP,
                                kid::IDB_PNG_NAV_WEB,     kid::IDB_PNG_NAV_TOOL,
                                kid::IDB_PNG_NAV_SET,     kid::IDB_PNG_NAV_ABOUT};
    int borderX = 3;
    int borderY = 3;
};

class CDlgBase : public QWidget
{
    Q_OBJECT
public:
    enum ElementId { IdClose = 1, IdMinimize = 4, IdNavFirst = 10, IdNavLast = 17 };

    explicit CDlgBase(const FrameConfig &config, QWidget *parent = nullptr);
    ~CDlgBase() override;

    const FrameConfig &Config() const { return m_config; }

    // Pages.
    void SetNavigationPage(int navId, QWidget *page);
    void SetSwitchOrder(const QList<QWidget *> &pages);
    // Shows `page` and hides every other page, in the switch order.
    void ShowPage(QWidget *page);
    // Gives the navigation button of the page shown its steady mark (ShowPage
    // does it; a page shown another way calls it).
    void MarkCurrentNavigation();
    QWidget *CurrentPage() const;

    // Elements, in paint order (bands) and hit-test order (buttons).
    const QList<CArea *> &Areas() const { return m_areas; }
    CControlBase *Control(int id) const;
    const skin::FrameMouse &MouseState() const { return m_mouse; }

    // Paints the frame (background, bands, buttons, border, caption) into
    // `p` for the rectangle `update`; the widget's paintEvent uses it, and
    // tests render through it.
    void PaintFrame(QPainter &p, const QRect &update);

    // Runs the click of an element (does nothing for a disabled/hidden one).
    void DispatchClick(CControlBase *element);

    // The key that presses navigation button `navId` (Alt+1 for the first).
    static QKeySequence NavigationShortcut(int navId);
    // The tooltip of an element: its name, and its key for a navigation button.
    QString ElementToolTip(const CControlBase *element) const;

Q_SIGNALS:
    // The dialog ended (the close handling ran); the program quits on it.
    void DialogEnded();

protected:
    virtual void DrawElements(QPainter &p, const QRect &client);
    virtual void LayoutAreas(const QRect &client);
    virtual void OnCloseButton();    // ends the dialog
    virtual void OnMinimizeButton(); // minimises
    // Restores a maximised window (returns false); otherwise returns true.
    virtual bool OnMaximizeButton();
    virtual void OnCloseClick() { OnCloseButton(); }
    virtual void OnMinimizeClick() { OnMinimizeButton(); }
    virtual void OnNavigationClick(int id);
    virtual skin::HitArea NcHitTest(QPoint clientPoint) const;
    // Returns true to swallow a key press aimed at `receiver` inside the frame.
    virtual bool FilterKey(QWidget *receiver, QKeyEvent *event);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildLayout();
    void UpdateShape();
    std::vector<skin::ElementInfo> ElementInfos() const;
    void Apply(const skin::MouseEffects &fx, QPoint globalPos);
    void UpdateCursor(QPoint p);

    FrameConfig m_config;
    QFont m_fontCaption;
    QList<CArea *> m_areas;
    QList<CControlBase *> m_controls;
    skin::FrameMouse m_mouse;
    QMap<int, QWidget *> m_navPages;
    QList<QWidget *> m_switchOrder;
    bool m_ended = false;
};
