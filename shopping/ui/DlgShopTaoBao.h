// Shopping page: “淘宝频道” tab of the shop list.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgShopTaoBao : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgShopTaoBao(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_SHOP_TAOBAO,
                       QStringLiteral("/cartsoft/pindao/pindao.htm"), Place::Frame)
    {
    }
};

} // namespace cartwyn
