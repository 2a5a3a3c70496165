// New income/expense item (dialog 332, "新增项目").
#pragma once

#include "bookkeeping/ui/ProjectDialog.h"

class CDlgProjectNew : public CProjectDialog
{
    Q_OBJECT
public:
    explicit CDlgProjectNew(const Database &database, QWidget *parent = nullptr);

protected:
    // Any refusal or database error leaves the dialog open; it closes only once the row is
    // inserted.
    void OnSave() override;
};
