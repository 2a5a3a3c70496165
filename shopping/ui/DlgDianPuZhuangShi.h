// Shopping page: “3F 手机数码 装饰” tab of the shops by floor.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgDianPuZhuangShi : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgDianPuZhuangShi(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_DIANPU_ZHUANGSHI,
                       QStringLiteral("/cartsoft/dianpu/3f.htm"), Place::Frame)
    {
    }
};

} // namespace cartwyn
