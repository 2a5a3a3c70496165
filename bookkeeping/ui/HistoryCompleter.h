// Completion of a line edit from the journal's history: as the user types,
// the texts typed before that start with what is typed drop down, most used
// first. The look-up runs off the window's thread (a short prefix counts
// many records of a large journal); a newer key supersedes it. Texts set by
// the program offer nothing.
#pragma once

#include "bookkeeping/logic/EntryHistory.h"

#include "data/logic/BackgroundReads.h"
#include "data/logic/Database.h"

#include <QObject>

#include <memory>

class QCompleter;
class QLineEdit;
class QStringListModel;

class HistoryCompleter : public QObject
{
    Q_OBJECT
public:
    HistoryCompleter(QLineEdit *edit, HistoryField field, const Database &database);

    QCompleter *Completer() const { return m_completer; }

Q_SIGNALS:
    // A text was chosen from the list and is now the edit's text.
    void chosen(const QString &text);

private:
    void LookUp(const QString &typed);
    void Offer(const QString &typed, QStringList offered);

    QLineEdit *m_edit;
    HistoryField m_field;
    const Database &m_database;
    QStringListModel *m_model;
    QCompleter *m_completer;
    std::shared_ptr<HistoryLookUp> m_lookUp; // used on the reader thread only
    BackgroundReads m_reads{this};
};
