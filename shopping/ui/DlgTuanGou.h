// Shopping page: group buying, under the navigation.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgTuanGou : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgTuanGou(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_TUANGOU,
                       QStringLiteral("/cartsoft/tuangou/tuangou.htm"), Place::Frame)
    {
    }
};

} // namespace cartwyn
