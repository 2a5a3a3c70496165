// New income record (dialog 326, "新增收入").
#pragma once

#include "bookkeeping/ui/EntryDialog.h"

class CDlgZiJinLiuShuiShouRu : public CNewEntryDialog
{
    Q_OBJECT
public:
    explicit CDlgZiJinLiuShuiShouRu(QWidget *parent = nullptr)
        : CNewEntryDialog(parent, EntryKind::Income)
    {
    }
};
