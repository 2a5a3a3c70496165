/*
 * Builds, checks, inserts, reads and updates rows of `Account` for the entry dialogs. A new save
 * goes through `ValidateNewEntry`, then `InsertNewEntry`. That calls `NewRecord`, which places the
 * amount in `InAmount` or `OutAmount` by kind, puts "0" in the other, and derives the code and
 * creation text from one time. An edit reads the row with `ReadAccount` and writes it back with
 * `UpdateEntry`. `ReadItemNames` supplies the item lists from `Project`. Each function opens and
 * closes its own connection.
 */
#include "bookkeeping/logic/AccountEntry.h"

#include "data/logic/CppSQLite3.h"

#include <QLocale>

QString KindText(EntryKind kind)
{
    return kind == EntryKind::Income ? QStringLiteral("收入") : QStringLiteral("支出");
}

EntryKind KindOfType(const QString &accountType)
{
    return accountType == QStringLiteral("收入") ? EntryKind::Income : EntryKind::Expense;
}

QString RecordCode(const QDateTime &saveTime)
{
    // Codes have a resolution of one second, so two saves in the same second give the same code;
    // `InsertNewEntry` moves the later one on.
    return QStringLiteral("SZ") + saveTime.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString CreateDateText(const QDateTime &saveTime)
{
    return saveTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString AccountDateText(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

AccountRecord NewRecord(EntryKind kind, const EntryForm &form, const QDateTime &saveTime)
{
    const bool income = kind == EntryKind::Income;
    // The values follow `AccountRecord`'s field order. An income typed as "12.5" stores `InAmount`
    // "12.5" and `OutAmount` "0"; an expense stores them the other way round.
    return {AccountDateText(form.date),
            RecordCode(saveTime),
            form.item,
            KindText(kind),
            income ? form.amount : QStringLiteral("0"),
            income ? QStringLiteral("0") : form.amount,
            form.remark,
            CreateDateText(saveTime),
            form.company};
}

QString ValidateNewEntry(EntryKind kind, const EntryForm &form)
{
    // An empty item is the only thing refused; the amount, date and company are not checked here.
    if (!form.item.isEmpty())
        return {};
    return kind == EntryKind::Income ? QStringLiteral("请选择收入项目。")
                                     : QStringLiteral("请选择支出项目。");
}

AccountRecord InsertNewEntry(const Database &database, EntryKind kind, const EntryForm &form,
                             const QDateTime &saveTime)
{
    CppSQLite3DB db;
    db.Open(database);
    SqlTransaction transaction(db);
    // Inside the transaction no other writer can take the second we pick.
    QDateTime at = saveTime;
    {
        CppSQLite3Statement taken(
            db, QStringLiteral("select count(*) from Account where AccountCode=?;"));
        // If the codes for this second and the next are both taken, the record lands two seconds
        // later. `NewRecord` then gives `CreateDate` that same moved second.
        while (taken.QueryInt({RecordCode(at)}) > 0)
            at = at.addSecs(1);
    }
    AccountRecord r = NewRecord(kind, form, at);
    db.ExecuteChecked(QStringLiteral("insert into Account (AccountDate, AccountCode, ProjectName, "
                                     "AccountType, InAmount, OutAmount, Remark, CreateDate, "
                                     "CompanyName) values (?, ?, ?, ?, ?, ?, ?, ?, ?);"),
                      {r.accountDate, r.accountCode, r.projectName, r.accountType, r.inAmount,
                       r.outAmount, r.remark, r.createDate, r.companyName});
    transaction.Commit();
    db.Close();
    return r;
}

void ReadItemNames(const Database &database, const QString &accountType, QStringList &out)
{
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q =
        db.Query(QStringLiteral("select * from Project where AccountType=?;"), {accountType});
    // Appends, so any names already in `out` stay ahead of these.
    for (; !q.AtEnd(); q.Next())
        out.append(q.ColumnText(QStringLiteral("ProjectName")));
    q.Finalize();
    db.Close();
}

bool ReadAccount(const Database &database, const QString &code, AccountRecord &out)
{
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q =
        db.Query(QStringLiteral("select * from Account where AccountCode=?;"), {code});
    // Only the first matching row is read.
    if (q.AtEnd())
        return false;
    // The code is copied from the argument, not read back from the row.
    out.accountCode = code;
    out.accountType = q.ColumnText(QStringLiteral("AccountType"));
    out.projectName = q.ColumnText(QStringLiteral("ProjectName"));
    out.inAmount = q.ColumnText(QStringLiteral("InAmount"));
    out.outAmount = q.ColumnText(QStringLiteral("OutAmount"));
    out.accountDate = q.ColumnText(QStringLiteral("AccountDate"));
    out.remark = q.ColumnText(QStringLiteral("Remark"));
    out.companyName = q.ColumnText(QStringLiteral("CompanyName"));
    out.createDate = q.ColumnText(QStringLiteral("CreateDate"));
    q.Finalize();
    db.Close();
    return true;
}

int UpdateEntry(const Database &database, const QString &code, EntryKind kind,
                const EntryForm &form)
{
    // Two fixed statements: the column comes from the record's kind, never from input.
    const QString sql = kind == EntryKind::Income
                            ? QStringLiteral("update Account set ProjectName=?, InAmount=?, "
                                             "CompanyName=?, Remark=?, AccountDate=? "
                                             "where AccountCode=?;")
                            : QStringLiteral("update Account set ProjectName=?, OutAmount=?, "
                                             "CompanyName=?, Remark=?, AccountDate=? "
                                             "where AccountCode=?;");
    CppSQLite3DB db;
    db.Open(database);
    db.ExecuteChecked(
        sql, {form.item, form.amount, form.company, form.remark, AccountDateText(form.date), code});
    const int changed = db.Changes();
    db.Close();
    return changed;
}

QDate ParseAccountDate(const QString &text)
{
    // The stored form is tried first, then a form with unpadded month and day, then the system
    // locale's short form. A date stored without leading zeros fails the first pattern and matches
    // the second.
    QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    if (!d.isValid())
        d = QLocale::system().toDate(text, QLocale::ShortFormat);
    return d;
}
