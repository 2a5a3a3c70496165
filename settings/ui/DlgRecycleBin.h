// The bin page (回收站), a page of the tools container: the deleted journal
// records, notes, contacts, web sites and items, by kind, newest first, with
// the time each was deleted; 还原 puts the chosen ones back, 清空回收站 drops
// them all after asking. Entries older than kBinKeepDays go as the page reads.
#pragma once

#include "data/logic/BackgroundReads.h"
#include "data/logic/Database.h"
#include "data/logic/RecycleBin.h"
#include "data/ui/ReloadAfterRestore.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class CListCtrlCl;
class FirstShowLoad;
class QComboBox;
class QLabel;

class CDlgRecycleBin : public QWidget, public ReloadAfterRestore
{
    Q_OBJECT
public:
    explicit CDlgRecycleBin(Database &database, QWidget *parent = nullptr);

    QComboBox *KindBox() const { return m_kindBox; }
    CListCtrlCl *List() const { return m_list; }
    const QList<BinEntry> &Entries() const { return m_entries; }
    // The kind chosen in the box (empty for 全部).
    std::optional<BinKind> Kind() const;

    // Reads the entries again (off the window's thread; loaded() follows).
    void Reload();
    // Puts the selected entries back; then restored() and a reload.
    void OnRestore();
    // Asks, then drops every entry shown (of the chosen kind, or all).
    void OnEmpty();
    // Once loaded, reads the entries of the kind it shows again.
    void OnDatabaseRestored() override;

    // The clock the page reads the bin with (tests move it on).
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Asks before emptying; tests answer it. Default: the "提示" box.
    std::function<bool(const QString &question)> confirm;

Q_SIGNALS:
    void loaded();
    // Records of these kinds are back: their pages show them again.
    void restored(const QList<BinKind> &kinds);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Show(const QList<BinEntry> &entries);

    Database &m_database;
    QComboBox *m_kindBox;
    CListCtrlCl *m_list;
    QLabel *m_note;
    FirstShowLoad *m_load;
    QList<BinEntry> m_entries;
    BackgroundReads m_reads{this};
};
