// Shows a database failure the one way every page does: a message box with
// only OK, no icon, captioned with the application's title.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class CppSQLite3Exception;

void ShowDbError(QWidget *parent, const CppSQLite3Exception &e);
void ShowDbError(QWidget *parent, const QString &message);

// What the user reads for a failure: a file held by another program is said
// in plain words (SQLite's own text follows), anything else as SQLite says it.
QString DbErrorText(const CppSQLite3Exception &e);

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
    bool IsEmpty() const { return m_messages.isEmpty(); }
    bool HasBusy() const { return m_busy; }
    // The one text: repeated messages once each, in the order they came.
    QString Text() const;
    // Stops collecting and shows the one box when anything was collected.
    void Show(QWidget *parent);

private:
    QStringList m_messages;
    bool m_busy = false;
    bool m_collecting = true;
};
