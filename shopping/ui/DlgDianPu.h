// Cartwyn's container of shops by floor.
#pragma once

#include "shopping/ui/DlgDianPuFuShi.h"
#include "shopping/ui/DlgDianPuShengHuo.h"
#include "shopping/ui/DlgDianPuXieBao.h"
#include "shopping/ui/DlgDianPuZhuangShi.h"
#include "skin/ui/TabContainer.h"

namespace cartwyn {

// A tab container with the four floor pages. Each page is made as a child of the tab control and
// keyed to a tab page id in the constructor.
class CDlgDianPu : public CTabContainer
{
    Q_OBJECT
public:
    explicit CDlgDianPu(QWidget *parent = nullptr);

protected:
    // Esc, Return and Enter are swallowed here; every other key goes to the tab container.
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The pointers are not owned here: each page's parent is the tab control.
    CDlgDianPuFuShi *m_fuShi = nullptr;
    CDlgDianPuXieBao *m_xieBao = nullptr;
    CDlgDianPuZhuangShi *m_zhuangShi = nullptr;
    CDlgDianPuShengHuo *m_shengHuo = nullptr;
};

} // namespace cartwyn
