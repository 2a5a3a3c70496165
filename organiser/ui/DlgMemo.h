// The notes page (dialog 136): categories, search and the notes grid.
#pragma once

#include "organiser/ui/RecordPage.h"

class CUGMemo;

class CDlgMemo : public RecordPage
{
    Q_OBJECT
public:
    explicit CDlgMemo(Database &database, QWidget *parent = nullptr);

protected:
    bool RunAddDialog() override;
};
