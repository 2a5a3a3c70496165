// Shopping page: “当当网” tab of the search.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgSearchDangDang : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgSearchDangDang(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_SEARCH_DANGDANG,
                       QStringLiteral("/cartsoft/search/dangdang.htm"), Place::Search)
    {
    }
};

} // namespace cartwyn
