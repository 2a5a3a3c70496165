// Shopping page: “京东商城” tab of the search.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgSearch360Buy : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgSearch360Buy(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_SEARCH_360BUY,
                       QStringLiteral("/cartsoft/search/360buy.htm"), Place::Search)
    {
    }
};

} // namespace cartwyn
