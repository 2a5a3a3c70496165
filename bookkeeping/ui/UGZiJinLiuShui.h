// The journal grid: the union of `Account` and the two document histories
// for a range of dates, one row per record, with edit and delete by the
// record code of the current row.
#pragma once

#include "skin/grid/RecordGridView.h"

#include <QDateTime>

class CUGZiJinLiuShui : public RecordGridView
{
    Q_OBJECT
public:
    explicit CUGZiJinLiuShui(QWidget *parent = nullptr);

    // Stores the range as the loaded range and rebuilds the grid from the store.
    void Reload(const QDateTime &from, const QDateTime &to);
    // Again with the loaded range (after an edit or a delete).
    void ReloadLoaded() { Reload(m_loadedFrom, m_loadedTo); }
    QDateTime LoadedFrom() const { return m_loadedFrom; }
    QDateTime LoadedTo() const { return m_loadedTo; }

    // The record code of the current row (empty on an empty row).
    QString CurrentCode() const { return m_currentCode; }
    // The texts of one column over the data rows 1 to the last.
    QStringList ColumnTexts(int column) const;

    void EditCurrent();
    void DeleteCurrent();

private:
    void OnButton(int row, int column, int number);
    void DeleteCode(const QString &code);

    QDateTime m_loadedFrom;
    QDateTime m_loadedTo;
    QString m_currentCode;
};
