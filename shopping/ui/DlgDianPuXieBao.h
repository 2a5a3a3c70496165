// Shopping page: “2F 鞋包美容” tab of the shops by floor.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgDianPuXieBao : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgDianPuXieBao(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_DIANPU_XIEBAO,
                       QStringLiteral("/cartsoft/dianpu/2f.htm"), Place::Frame)
    {
    }
};

} // namespace cartwyn
