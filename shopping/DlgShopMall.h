// Shopping page: “购物名站” tab of the shop list.
#pragma once

#include "CartwynIds.h"
#include "ShopWebPage.h"

namespace cartwyn {

class CDlgShopMall : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgShopMall(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_SHOP_MALL, QStringLiteral("/cartsoft/mall/mall.htm"), Place::Frame)
    {
    }
};

} // namespace cartwyn
