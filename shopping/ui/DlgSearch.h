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

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    CDlgSearchTmall *m_tmall = nullptr;
    CDlgSearch360Buy *m_360Buy = nullptr;
    CDlgSearchDangDang *m_dangDang = nullptr;
};

} // namespace cartwyn
