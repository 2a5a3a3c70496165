// Container page of the frame with two tabs; see CTabContainer.
#pragma once

#include "skin/ui/TabContainer.h"

class Database;

class CDlgNavigation;
class CDlgWebsite;

class CDlgWeb : public CTabContainer
{
    Q_OBJECT
public:
    explicit CDlgWeb(Database &database, QWidget *parent = nullptr);

    CDlgNavigation *Navigation() const { return m_navigation; } // control 3010
    CDlgWebsite *Website() const { return m_website; }          // control 3011

private:
    CDlgNavigation *m_navigation = nullptr;
    CDlgWebsite *m_website = nullptr;
};
