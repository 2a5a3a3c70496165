// The import dialog (3153, "导入网址"): the Internet shortcuts found below a
// folder (~/Favorites by default, or one the user picks) and the bookmarks of
// the user's Firefox, Chromium and Chrome profiles, each with its source,
// ticked by the user and saved as web sites of one category.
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
    explicit CDlgWebsiteImport(QWidget *parent = nullptr, const QString &folder = QString());

    bool Saved() const { return m_saved; }
    QTableWidget *List() const { return m_list; }
    // Replaces the shortcuts of the list with those below folder (progress,
    // cancel); the browsers' bookmarks stay, after them.
    void Scan(const QString &folder);
    // Reads the bookmarks of every browser profile found again.
    void ReadBrowsers();
    void SelectAll();
    void Inverse();
    void Save();
    void ChooseFolder();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTableWidget *m_list;
    QComboBox *m_category;
    QLabel *m_folder;
    QList<ShortcutEntry> m_shortcuts;
    QList<ShortcutEntry> m_bookmarks;
    bool m_saved = false;

    void Fill();
};
