// Cartwyn's container of product search in three stores.
#pragma once

#include "shopping/ui/DlgSearch360Buy.h"
#include "shopping/ui/DlgSearchDangDang.h"
#include "shopping/ui/DlgSearchTmall.h"
#include "skin/ui/TabContainer.h"

namespace cartwyn {

class CDlgSearch : public CTabContainer
{
    Q_OBJECT
public:
    explicit CDlgSearch(QWidget *parent = nullptr);

    CDlgSearchTmall *Tmall() const { return m_tmall; }
    CDlgSearch360Buy *Buy360() const { return m_360Buy; }
    CDlgSearchDangDang *DangDang() const { return m_dangDang; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    CDlgSearchTmall *m_tmall = nullptr;
    CDlgSearch360Buy *m_360Buy = nullptr;
    CDlgSearchDangDang *m_dangDang = nullptr;
};

} // namespace cartwyn
