// The two item dialogs: name, kind ("收入" or "支出") and description, a save
// and a cancel button, and a saved flag the caller reads.
#pragma once

#include "bookkeeping/logic/ProjectItems.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;

class CProjectDialog : public QDialog
{
    Q_OBJECT
public:
    bool Saved() const { return m_saved; }

    ProjectItem Item() const;
    QLineEdit *NameEdit() const { return m_name; }
    QComboBox *KindBox() const { return m_kind; }
    QLineEdit *NoteEdit() const { return m_note; }

protected:
    CProjectDialog(const Database &database, QWidget *parent, int dialogId, const QString &caption);
    virtual void OnSave() = 0;
    void CloseSaved();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The count of items named `name`; empty after a failure, which has been
    // shown (the save then stops: the name could not be checked).
    std::optional<int> SameNameCount(const QString &name);

    const Database m_database;

private:
    bool m_saved = false;
    QLineEdit *m_name;
    QComboBox *m_kind;
    QLineEdit *m_note;
};
