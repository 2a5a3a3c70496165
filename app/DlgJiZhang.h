// Container page of the frame with three tabs; see CTabContainer.
#pragma once

#include "skin/ui/TabContainer.h"

class CDlgProject;
class CDlgTongJiTu;
class CDlgZiJinLiuShui;

class CDlgJiZhang : public CTabContainer
{
    Q_OBJECT
public:
    explicit CDlgJiZhang(QWidget *parent = nullptr);

    CDlgProject *m_project = nullptr;           // control 3010
    CDlgZiJinLiuShui *m_ziJinLiuShui = nullptr; // control 3011
    CDlgTongJiTu *m_tongJiTu = nullptr;         // control 3012
};
