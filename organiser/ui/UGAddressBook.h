// The contacts grid: name, telephone, address, remark; newest first.
#pragma once

#include "organiser/ui/RecordGrid.h"

class CUGAddressBook : public RecordGrid
{
    Q_OBJECT
public:
    explicit CUGAddressBook(Database &database, QWidget *parent = nullptr);
    static GridLayoutSpec Layout();

protected:
    bool RunEditDialog(const QString &id) override;
};
