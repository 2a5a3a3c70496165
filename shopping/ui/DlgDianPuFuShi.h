// Shopping page: “1F 潮流服饰” tab of the shops by floor.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgDianPuFuShi : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgDianPuFuShi(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_DIANPU_FUSHI, QStringLiteral("/cartsoft/dianpu/1f.htm"),
                       Place::Frame)
    {
    }
};

} // namespace cartwyn
