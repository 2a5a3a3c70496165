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
class HistoryCompleter;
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
    HistoryCompleter *CompanyCompletion() const { return m_companyHistory; }
    HistoryCompleter *RemarkCompletion() const { return m_remarkHistory; }
    QLabel *ItemLabel() const { return m_itemLabel; }
    QLabel *AmountLabel() const { return m_amountLabel; }

protected:
    CEntryDialog(const Database &database, QWidget *parent, int dialogId, const QString &caption,
                 const QString &itemLabel, const QString &dateLabel, const QString &amountLabel);

    virtual void OnSave() = 0;
    // The kind of record the form books: proposals come from that kind.
    virtual EntryKind BookedKind() const = 0;
    // Puts the amount to store into `form`: a sum worked out (and shown),
    // a plain amount or the amount as it was shown kept. False, after
    // saying why, when the amount cannot be stored; focus is then on it.
    bool TakeAmount(EntryForm &form);
    // Ends the run with the saved flag set.
    void CloseSaved();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    const Database m_database;

private:
    void OnCancel();
    // Shows a typed sum as its result once the field is left.
    void WorkOutShownAmount();
    // Proposes the item and amount last booked with the company into the
    // fields still free (empty, or holding an earlier proposal), as selected
    // text to type over.
    void ProposeForCompany();
    // + and - move the date by a day.
    bool StepDate(QKeyEvent *event);

    bool m_saved = false;
    QComboBox *m_item;
    QDateEdit *m_date;
    QLineEdit *m_company;
    COrangeEdit *m_amount;
    AmountValidator *m_amountRule;
    QString m_amountAsShown; // a stored amount shown for editing, kept unless changed
    HistoryCompleter *m_companyHistory;
    HistoryCompleter *m_remarkHistory;
    QString m_proposedFor; // the company the last proposal was made for
    QString m_proposedItem;
    QString m_proposedAmount;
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
    // The code of the record the save wrote (empty before a save).
    const QString &SavedCode() const { return m_savedCode; }

protected:
    CNewEntryDialog(const Database &database, QWidget *parent, EntryKind kind);
    void OnSave() override;
    EntryKind BookedKind() const override { return m_kind; }

private:
    EntryKind m_kind;
    QString m_savedCode;
};
