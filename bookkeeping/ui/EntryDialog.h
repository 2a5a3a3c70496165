// The income/expense entry dialogs: one form of five values (item, date,
// counterparty, amount, remark), a save and a cancel button, and a saved
// flag the caller reads after the modal run.
#pragma once

#include "bookkeeping/logic/AccountEntry.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class AmountValidator;
class COrangeEdit;
class CGdipButton;

class CEntryDialog : public QDialog
{
    Q_OBJECT
public:
    // True only when save ran; the end code does not tell.
    bool Saved() const { return m_saved; }

    EntryForm Form() const;
    void SetForm(const EntryForm &form);

    QComboBox *ItemBox() const { return m_item; }
    QLabel *ItemLabel() const { return m_itemLabel; }
    QLabel *AmountLabel() const { return m_amountLabel; }

protected:
    CEntryDialog(const Database &database, QWidget *parent, int dialogId, const QString &caption,
                 const QString &itemLabel, const QString &dateLabel, const QString &amountLabel);

    virtual void OnSave() = 0;
    // Ends the run with the saved flag set.
    void CloseSaved();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    const Database m_database;

private:
    void OnCancel();

    bool m_saved = false;
    QComboBox *m_item;
    QDateEdit *m_date;
    QLineEdit *m_company;
    COrangeEdit *m_amount;
    AmountValidator *m_amountRule;
    QLineEdit *m_remark;
    QLabel *m_itemLabel;
    QLabel *m_amountLabel;
};

// New income or expense: the item list of its kind, the item required.
class CNewEntryDialog : public CEntryDialog
{
    Q_OBJECT
public:
    EntryKind Kind() const { return m_kind; }

protected:
    CNewEntryDialog(const Database &database, QWidget *parent, EntryKind kind);
    void OnSave() override;

private:
    EntryKind m_kind;
};
