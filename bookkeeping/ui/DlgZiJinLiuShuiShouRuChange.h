// Edits one journal record of either kind (dialog 3138, "修改"). The caller
// sets the record code before the modal run.
#pragma once

#include "bookkeeping/ui/EntryDialog.h"

class CDlgZiJinLiuShuiShouRuChange : public CEntryDialog
{
    Q_OBJECT
public:
    explicit CDlgZiJinLiuShuiShouRuChange(const Database &database, QWidget *parent = nullptr);

    void SetCode(const QString &code) { m_code = code; }
    const QString &Code() const { return m_code; }
    EntryKind Kind() const { return m_kind; }

    // Reads the record into the form; exec() does this first. False when
    // the record could not be read or does not exist (the reason has been
    // shown): the dialog then never opens, so it cannot save an empty form
    // over the record.
    bool Load();
    int exec() override;

protected:
    void OnSave() override;
    EntryKind BookedKind() const override { return m_kind; }

private:
    QString m_code;
    EntryKind m_kind = EntryKind::Expense;
    bool m_loaded = false;
    bool m_ready = false;
};
