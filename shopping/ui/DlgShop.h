// Cartwyn's container of the shop list: shopping sites, Taobao channels and today's rankings.
#pragma once

#include "shopping/ui/DlgShopMall.h"
#include "shopping/ui/DlgShopPaiHangBang.h"
#include "shopping/ui/DlgShopTaoBao.h"
#include "skin/ui/TabContainer.h"

namespace cartwyn {

class CDlgShop : public CTabContainer
{
    Q_OBJECT
public:
    explicit CDlgShop(QWidget *parent = nullptr);

private:
    CDlgShopMall *m_mall = nullptr;
    CDlgShopTaoBao *m_taoBao = nullptr;
    CDlgShopPaiHangBang *m_paiHangBang = nullptr;
};

} // namespace cartwyn
