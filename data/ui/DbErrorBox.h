// Shows a database failure the one way every page does: a message box with
// only OK, no icon, captioned "Tallymoor", the program's name as users know it.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class CppSQLite3Exception;
struct SchemaUpgradeResult;

void ShowDbError(QWidget *parent, const CppSQLite3Exception &e);
void ShowDbError(QWidget *parent, const QString &message);

// What the user reads for a failure: a file held by another program, and a
// file that can only be read, are said in plain words (SQLite's own text
// follows), anything else as SQLite says it.
QString DbErrorText(const CppSQLite3Exception &e);

// What the user reads of a schema upgrade that did not bring the file to the
// program's version: a newer program's file, which the program only reads,
// or the failure of a step, which left the file as the step found it. Empty
// when the file is current.
QString SchemaUpgradeText(const SchemaUpgradeResult &result);

// While one exists, ShowDbError collects instead of showing: start-up reads
// the schema and the first page's rows as the window comes up, and a locked
// or damaged file would otherwise give one box per read. Show() then says it
// all in one box.
class DbErrorBatch
{
public:
    DbErrorBatch();
    ~DbErrorBatch();
    DbErrorBatch(const DbErrorBatch &) = delete;
    DbErrorBatch &operator=(const DbErrorBatch &) = delete;

    void Add(const CppSQLite3Exception &e);
    void Add(const QString &message);
    // Nothing when the file is current; else SchemaUpgradeText, said in
    // plain words first as for the failure itself.
    void Add(const SchemaUpgradeResult &schema);
    bool IsEmpty() const { return m_messages.isEmpty(); }
    // The one text: repeated messages once each, in the order they came.
    QString Text() const;
    // Stops collecting and shows the one box when anything was collected;
    // while reads that started during start-up still run (see
    // DbErrorBatchWait) it does so once the last of them has reported.
    void Show(QWidget *parent);

private:
    friend class DbErrorBatchWait;
    void EndWait();

    QStringList m_messages;
    bool m_busy = false;
    bool m_readOnly = false;
    bool m_collecting = true;
    int m_waits = 0;
    bool m_showAsked = false;
    QPointer<QWidget> m_parent;
};

// A read that started while start-up collects failures (a page's first load
// on its grid's thread) and reports later: while one is alive the batch
// keeps collecting, so what the read reports joins the one box. Inert when
// no batch collects.
class DbErrorBatchWait
{
public:
    DbErrorBatchWait();
    ~DbErrorBatchWait();
    DbErrorBatchWait(const DbErrorBatchWait &) = delete;
    DbErrorBatchWait &operator=(const DbErrorBatchWait &) = delete;

private:
    DbErrorBatch *m_batch;
};
