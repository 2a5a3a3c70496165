// Container page of the frame with three tabs; see CTabContainer.
#pragma once

#include "skin/ui/TabContainer.h"

class Database;

class CDlgProject;
class CDlgTongJiTu;
class CDlgZiJinLiuShui;

class CDlgJiZhang : public CTabContainer
{
    Q_OBJECT
public:
    explicit CDlgJiZhang(Database &database, QWidget *parent = nullptr);

    CDlgProject *Project() const { return m_project; }                // control 3010
    CDlgZiJinLiuShui *ZiJinLiuShui() const { return m_ziJinLiuShui; } // control 3011
    CDlgTongJiTu *TongJiTu() const { return m_tongJiTu; }             // control 3012

private:
    CDlgProject *m_project = nullptr;
    CDlgZiJinLiuShui *m_ziJinLiuShui = nullptr;
    CDlgTongJiTu *m_tongJiTu = nullptr;
};
