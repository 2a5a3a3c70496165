// The import dialog (3153, "导入网址"): the Internet shortcuts found below a
// folder (~/Favorites by default, or one the user picks) and the bookmarks of
// the user's Firefox, Chromium and Chrome profiles, each with its source,
// ticked by the user and saved as web sites of one category. Rows whose
// address is saved already (or listed above) are marked and left unticked.
#pragma once

#include "organiser/logic/ShortcutScan.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableWidget;

class CDlgWebsiteImport : public QDialog
{
    Q_OBJECT
public:
    // folder: where to look; a null string means the default folder.
    explicit CDlgWebsiteImport(const Database &database, QWidget *parent = nullptr,
                               const QString &folder = QString());

    bool Saved() const { return m_saved; }
    QTableWidget *List() const { return m_list; }
    // Replaces the shortcuts of the list with those below folder (progress,
    // cancel); the browsers' bookmarks stay, after them.
    void Scan(const QString &folder);
    // Reads the bookmarks of every browser profile found again.
    void ReadBrowsers();
    // Tick every row, or reverse every row's tick; rows marked as saved
    // already or as repeated are passed by (the user may tick them).
    void SelectAll();
    void Inverse();
    // Saves the ticked rows in one transaction off the window's thread
    // (progress shown); closes reporting saved, or on a failure says why and
    // stays open with the ticks, nothing saved.
    void Save();
    void reject() override;
    // True for a row whose address is saved already or listed above it.
    bool IsMarked(int row) const;
    void ChooseFolder();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QTableWidget *m_list;
    QComboBox *m_category;
    QLabel *m_folder;
    QList<ShortcutEntry> m_shortcuts;
    QList<ShortcutEntry> m_bookmarks;
    QSet<QString> m_savedAddresses;
    QList<bool> m_marked;
    const Database m_database;
    bool m_saved = false;
    bool m_saving = false;

    void Fill();
};
