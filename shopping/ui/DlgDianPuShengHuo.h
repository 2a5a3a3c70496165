// Shopping page: “4F 生活服务” tab of the shops by floor.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgDianPuShengHuo : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgDianPuShengHuo(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_DIANPU_SHENGHUO,
                       QStringLiteral("/cartsoft/dianpu/4f.htm"), Place::Frame)
    {
    }
};

} // namespace cartwyn
