// Cartwyn's main window: the skinned frame with the shopping pages, the
// notes page and the about page.
#pragma once

#include "skin/ui/DlgBase.h"

class QMenu;

namespace cartwyn {

class CDlgAbout;
class CDlgDianPu;
class CDlgKuaiDi;
class CDlgMemo;
class CDlgSearch;
class CDlgShop;
class CDlgTuanGou;
class CDlgZhiFu;
class CShopWebPage;

class CCartwynDlg : public CDlgBase
{
    Q_OBJECT
public:
    explicit CCartwynDlg(const QString &notesFolder, QWidget *parent = nullptr);

    static FrameConfig MakeConfig();

    CDlgShop *Shop() const { return m_shop; }
    CDlgDianPu *DianPu() const { return m_dianPu; }
    CDlgTuanGou *TuanGou() const { return m_tuanGou; }
    CDlgSearch *Search() const { return m_search; }
    CDlgKuaiDi *KuaiDi() const { return m_kuaiDi; }
    CDlgZhiFu *ZhiFu() const { return m_zhiFu; }
    CDlgMemo *Memo() const { return m_memo; }
    CDlgAbout *About() const { return m_about; }

    // The window menu (Alt+Space, or a right click on the caption); its last
    // item opens the about box.
    QMenu *SystemMenu() const { return m_systemMenu; }
    void ShowSystemMenu();
    void OnSysCommand(int command);

    // The web page on screen: the current page, or the tab shown in it;
    // null on the notes and about pages.
    CShopWebPage *CurrentWebPage() const;
    // Whether a point of the window is on its caption: the band above the
    // pages, off the buttons.
    bool OnCaption(QPoint p) const;
    // With downloads under way, asks before the window closes; true to close.
    bool AllowCloseWhileDownloading();

protected:
    // The shopping window is never sized by its edges; any press outside a
    // button moves it.
    skin::HitArea NcHitTest(QPoint) const override { return skin::HitArea::Client; }
    // Closing first asks about a note edited and not saved; 取消 keeps the
    // window open on the notes page. Then, with downloads under way, whether
    // to break them off.
    void OnCloseButton() override;
    // A browser's keys act on the web page on screen, wherever the keys are.
    bool FilterKey(QWidget *receiver, QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    CDlgShop *m_shop = nullptr;
    CDlgTuanGou *m_tuanGou = nullptr;
    CDlgSearch *m_search = nullptr;
    CDlgKuaiDi *m_kuaiDi = nullptr;
    CDlgZhiFu *m_zhiFu = nullptr;
    CDlgMemo *m_memo = nullptr;
    CDlgAbout *m_about = nullptr;
    CDlgDianPu *m_dianPu = nullptr;
    QMenu *m_systemMenu = nullptr;
    bool m_painted = false;
};

} // namespace cartwyn
