// Shopping page: “淘宝商城” tab of the search.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgSearchTmall : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgSearchTmall(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_SEARCH_TMALL,
                       QStringLiteral("/cartsoft/search/tmall.htm"), Place::Search)
    {
    }
};

} // namespace cartwyn
