/*
 * Cartwyn's main window on top of the skinned frame. MakeConfig gives CDlgBase its size, colour,
 * caption and button images before the constructor makes the eight pages, binds each to its
 * navigation button and shows the shop page. Web pages made with a deferred start begin loading
 * after the first paint. Browser keys are routed through FilterKey to whichever web page
 * CurrentWebPage finds on screen. Closing goes through OnCloseButton, which asks about an unsaved
 * note and then about running downloads before the frame closes.
 */
#include "shopping/ui/CartwynDlg.h"

#include "resources/CartwynIds.h"
#include "shopping/ui/AboutDlg.h"
#include "shopping/ui/DlgAbout.h"
#include "shopping/ui/DlgDianPu.h"
#include "shopping/ui/DlgKuaiDi.h"
#include "shopping/ui/DlgMemo.h"
#include "shopping/ui/DlgSearch.h"
#include "shopping/ui/DlgShop.h"
#include "shopping/ui/DlgTuanGou.h"
#include "shopping/ui/DlgZhiFu.h"
#include "shopping/ui/ShopProfile.h"
#include "shopping/ui/ShopWebPage.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

// Start-up timing, off by default: QT_LOGGING_RULES="cartwyn.startup.info=true".
Q_LOGGING_CATEGORY(lcCartwynStartup, "cartwyn.startup", QtWarningMsg)

namespace cartwyn {

FrameConfig CCartwynDlg::MakeConfig()
{
    FrameConfig cfg;
    // The frame cannot be made smaller than 850 by 622.
    cfg.minSize = {850, 622};
    cfg.back = QColor(0x69, 0xA1, 0xBF); // 0xBFA169
    cfg.caption = QStringLiteral("Cartwyn");
    // Each button takes three images, in the order normal, hover, pressed.
    cfg.closeImages = {cid::IDB_PNG_CLOSE_NORMAL, cid::IDB_PNG_CLOSE_HOVER,
                       cid::IDB_PNG_CLOSE_PRESSED};
    cfg.minimizeImages = {cid::IDB_PNG_MIN_NORMAL, cid::IDB_PNG_MIN_HOVER,
                          cid::IDB_PNG_MIN_PRESSED};
    // The icons are listed in the same order as the pages in SetSwitchOrder below.
    cfg.navIcons = {cid::IDB_PNG_NAV_SHOP,   cid::IDB_PNG_NAV_DIANPU, cid::IDB_PNG_NAV_TUANGOU,
                    cid::IDB_PNG_NAV_SEARCH, cid::IDB_PNG_NAV_KUAIDI, cid::IDB_PNG_NAV_ZHIFU,
                    cid::IDB_PNG_NAV_MEMO,   cid::IDB_PNG_NAV_ABOUT};
    return cfg;
}

CCartwynDlg::CCartwynDlg(const QString &notesFolder, QWidget *parent)
    : CDlgBase(MakeConfig(), parent)
{
    setWindowIcon(QIcon(QStringLiteral(":/png/%1.png").arg(cid::IDR_MAINFRAME)));
    // The web pages draw through OpenGL. Saying so before the window first
    // appears keeps Qt from replacing the native window (a flicker and a new
    // window id) when the pages start after the first paint.
    auto *glMarker = new QOpenGLWidget(this);
    // With zero size and hidden, the widget is never seen; only its presence counts.
    glMarker->setGeometry(0, 0, 0, 0);
    glMarker->hide();

    // Creation order; every page places itself.
    m_shop = new CDlgShop(this);
    m_tuanGou = new CDlgTuanGou(this);
    m_search = new CDlgSearch(this);
    m_kuaiDi = new CDlgKuaiDi(this);
    m_zhiFu = new CDlgZhiFu(this);
    m_memo = new CDlgMemo(notesFolder, this);
    m_about = new CDlgAbout(this);
    m_dianPu = new CDlgDianPu(this);

    // Each navigation button id shows its own page, whatever order the pages were made in.
    SetNavigationPage(cid::IDC_NAV_SHOP, m_shop);
    SetNavigationPage(cid::IDC_NAV_DIANPU, m_dianPu);
    SetNavigationPage(cid::IDC_NAV_TUANGOU, m_tuanGou);
    SetNavigationPage(cid::IDC_NAV_SEARCH, m_search);
    SetNavigationPage(cid::IDC_NAV_KUAIDI, m_kuaiDi);
    SetNavigationPage(cid::IDC_NAV_ZHIFU, m_zhiFu);
    SetNavigationPage(cid::IDC_NAV_MEMO, m_memo);
    SetNavigationPage(cid::IDC_NAV_ABOUT, m_about);
    // The switch order is not the creation order: the shop-by-floor page comes second although it
    // is made last.
    SetSwitchOrder({m_shop, m_dianPu, m_tuanGou, m_search, m_kuaiDi, m_zhiFu, m_memo, m_about});
    ShowPage(m_shop);

    // A frameless window has no window menu of the system's; this is ours.
    m_systemMenu = new QMenu(this);
    m_systemMenu->addAction(QStringLiteral("最小化(&N)"), this, [this] { OnMinimizeButton(); });
    m_systemMenu->addAction(QStringLiteral("关闭(&C)"), this, [this] { OnCloseButton(); });
    m_systemMenu->addSeparator();
    QAction *about = m_systemMenu->addAction(QStringLiteral("关于 Cartwyn(&A)..."));
    // The about item goes through OnSysCommand, the same path any other caller of that method
    // takes.
    connect(about, &QAction::triggered, this, [this] { OnSysCommand(cid::IDM_ABOUTBOX); });
    auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    // With a window context, Alt+Space works from any widget of this window, including a web page
    // that has the focus.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &CCartwynDlg::ShowSystemMenu);
}

void CCartwynDlg::paintEvent(QPaintEvent *event)
{
    CDlgBase::paintEvent(event);
    // m_painted limits this to the first paint; later repaints start nothing.
    if (!m_painted) {
        m_painted = true;
        qCInfo(lcCartwynStartup, "first paint of the frame");
        // Pages made while their start was deferred begin loading now that
        // the window is on screen.
        QTimer::singleShot(0, this, [this] {
            // findChildren searches all descendants, so the tab pages inside the container pages
            // are started as well as the top-level web pages.
            for (CShopWebPage *page : findChildren<CShopWebPage *>())
                page->Start();
        });
    }
}

void CCartwynDlg::OnCloseButton()
{
    // The note is settled before downloads are asked about; returning early leaves the window
    // open.
    if (m_memo->HasUnsavedEdits()) {
        // The question is about what the user sees.
        ShowPage(m_memo);
        if (!m_memo->SettleEdits())
            return;
    }
    if (!AllowCloseWhileDownloading())
        return;
    CDlgBase::OnCloseButton();
}

bool CCartwynDlg::AllowCloseWhileDownloading()
{
    const CShopProfile *profile = CShopProfile::Current();
    // With no profile, no downloads are counted, so the window closes without asking.
    const int running = profile ? profile->RunningDownloads() : 0;
    if (running == 0)
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Cartwyn"),
                    QStringLiteral("还有 %1 个文件正在下载，关闭 Cartwyn 会中断下载，"
                                   "文件不会下载完整。\n仍要关闭吗？")
                        .arg(running),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("CloseWhileDownloading"));
    QPushButton *close = box.addButton(QStringLiteral("关闭"), QMessageBox::DestructiveRole);
    QPushButton *stay = box.addButton(QStringLiteral("继续下载"), QMessageBox::RejectRole);
    // Enter and Esc both answer 继续下载, so only an explicit click on 关闭 makes this return true.
    box.setDefaultButton(stay);
    box.setEscapeButton(stay);
    box.exec();
    return box.clickedButton() == close;
}

CShopWebPage *CCartwynDlg::CurrentWebPage() const
{
    QWidget *page = CurrentPage();
    if (!page)
        return nullptr;
    // A page that is itself a web page is returned at once; otherwise the first visible web page
    // inside it counts as the tab on screen.
    if (auto *web = qobject_cast<CShopWebPage *>(page))
        return web;
    for (CShopWebPage *web : page->findChildren<CShopWebPage *>())
        if (web->isVisible())
            return web;
    return nullptr;
}

bool CCartwynDlg::FilterKey(QWidget *receiver, QKeyEvent *event)
{
    CShopWebPage *page = CurrentWebPage();
    if (!page)
        return CDlgBase::FilterKey(receiver, event);
    // Only Shift, Ctrl, Alt and Meta are compared. The keypad flag and others are dropped, so Ctrl
    // with the keypad's plus still equals Qt::ControlModifier.
    const Qt::KeyboardModifiers mods =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    // Alt+Left goes back and Alt+Right goes forward; the key is consumed either way.
    if (mods == Qt::AltModifier && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        if (key == Qt::Key_Left)
            page->GoBack();
        else
            page->GoForward();
        return true;
    }
    // F5 alone, or Ctrl+R, reloads; Shift+F5 does not match and falls through.
    if ((mods == Qt::NoModifier && key == Qt::Key_F5) ||
        (mods == Qt::ControlModifier && key == Qt::Key_R)) {
        page->Reload();
        return true;
    }
    // Esc stops a load and still reaches the page (or the find bar).
    if (mods == Qt::NoModifier && key == Qt::Key_Escape)
        page->StopLoading();
    // Ctrl++ is Ctrl+Shift+= on most keyboards; the keypad's keys count too.
    const bool ctrl =
        mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
    if (ctrl && key == Qt::Key_F) {
        page->ShowFindBar();
        return true;
    }
    if (ctrl && (key == Qt::Key_Plus || key == Qt::Key_Equal)) {
        page->ZoomIn();
        return true;
    }
    if (ctrl && (key == Qt::Key_Minus || key == Qt::Key_Underscore)) {
        page->ZoomOut();
        return true;
    }
    // Only plain Ctrl+0 resets; unlike find and zoom, Ctrl+Shift+0 does not.
    if (mods == Qt::ControlModifier && key == Qt::Key_0) {
        page->ResetZoom();
        return true;
    }
    // Keys this window does not claim, and every key when no web page is on screen, go to the
    // frame's own handling.
    return CDlgBase::FilterKey(receiver, event);
}

void CCartwynDlg::ShowSystemMenu()
{
    // The menu opens at the window's top-left corner, where a window menu would stand.
    m_systemMenu->popup(mapToGlobal(QPoint(0, 0)));
}

bool CCartwynDlg::OnCaption(QPoint p) const
{
    // Only the band from the top edge down to the page rectangle's top counts; for example, a
    // point whose y is at or below that top is off the caption.
    if (p.y() < 0 || p.y() >= skin::kCartwynPageRect.top() || !rect().contains(p))
        return false;
    // Points on a visible close or minimise button are not caption, so a right click there does
    // not open the menu.
    for (int id : {int(IdClose), int(IdMinimize)})
        if (const CControlBase *c = Control(id); c && c->m_bVisible && c->m_rect.contains(p))
            return false;
    for (int id = IdNavFirst; id <= IdNavLast; ++id)
        if (const CControlBase *c = Control(id); c && c->m_bVisible && c->m_rect.contains(p))
            return false;
    return true;
}

void CCartwynDlg::mousePressEvent(QMouseEvent *event)
{
    // A right click on the caption opens the window menu where it was made,
    // as on any window's title bar (window managers keep Alt+Space).
    if (event->button() == Qt::RightButton && OnCaption(event->position().toPoint())) {
        // Unlike Alt+Space, which opens the menu at the window's corner, a right click opens it at
        // the point clicked.
        m_systemMenu->popup(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    CDlgBase::mousePressEvent(event);
}

void CCartwynDlg::OnSysCommand(int command)
{
    // The lowest four bits of the command are masked off before it is compared with the about-box
    // id.
    if ((command & 0xFFF0) == cid::IDM_ABOUTBOX) {
        CAboutDlg dlg(this);
        dlg.exec();
    }
}

} // namespace cartwyn
