// Shopping page: “今日排行榜” tab of the shop list.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgShopPaiHangBang : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgShopPaiHangBang(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_SHOP_PAIHANGBANG,
                       QStringLiteral("/cartsoft/paihangbang/paihangbang.htm"), Place::Frame)
    {
    }
};

} // namespace cartwyn
