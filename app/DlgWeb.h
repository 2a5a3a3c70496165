// Container page of the frame with two tabs; see CTabContainer.
#pragma once

#include "skin/ui/TabContainer.h"

class CDlgNavigation;
class CDlgWebsite;

class CDlgWeb : public CTabContainer
{
    Q_OBJECT
public:
    explicit CDlgWeb(QWidget *parent = nullptr);

    CDlgNavigation *m_navigation = nullptr; // control 3010
    CDlgWebsite *m_website = nullptr;       // control 3011
};
