// Shopping page: parcel tracking, under the navigation.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgKuaiDi : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgKuaiDi(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_KUAIDI,
                       QStringLiteral("/cartsoft/express/express2.htm"), Place::Frame)
    {
    }
};

} // namespace cartwyn
