// Shopping page: payment, under the navigation.
#pragma once

#include "CartwynIds.h"
#include "ShopWebPage.h"

namespace cartwyn {

class CDlgZhiFu : public CShopWebPage
{
    Q_OBJECT
public:
    explicit CDlgZhiFu(QWidget *parent = nullptr)
        : CShopWebPage(parent, cid::IDD_DLG_ZHIFU, QStringLiteral("/cartsoft/zhifu/zhifu.htm"), Place::Frame)
    {
    }
};

} // namespace cartwyn
