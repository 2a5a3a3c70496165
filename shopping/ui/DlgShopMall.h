// Shopping page: “购物名站” tab of the shop list.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgShopMall : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgShopMall(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_SHOP_MALL, QStringLiteral("/cartsoft/mall/mall.htm"),
                       Place::Frame)
    {
    }
};

} // namespace cartwyn
