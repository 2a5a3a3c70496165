// Edits an income/expense item (dialog 3137, "修改项目"). The caller sets
// the item's previous name before the modal run.
#pragma once

#include "bookkeeping/ui/ProjectDialog.h"

class CDlgProjectChange : public CProjectDialog
{
    Q_OBJECT
public:
    explicit CDlgProjectChange(const Database &database, QWidget *parent = nullptr);

    void SetPreviousName(const QString &name) { m_previous = name; }

    // Reads the item into the form; exec() does this first. False when the
    // item could not be read or does not exist (the reason has been shown):
    // the dialog then never opens.
    bool Load();
    int exec() override;

protected:
    void OnSave() override;

private:
    QString m_previous;
    bool m_loaded = false;
    bool m_ready = false;
};
