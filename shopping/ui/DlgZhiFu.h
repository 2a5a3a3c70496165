// Shopping page: payment, under the navigation.
#pragma once

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopWebPage.h"

namespace cartwyn {

class CDlgZhiFu : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgZhiFu(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_ZHIFU, QStringLiteral("/cartsoft/zhifu/zhifu.htm"),
                       Place::Frame)
    {
    }
};

} // namespace cartwyn
