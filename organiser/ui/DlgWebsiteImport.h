// The import dialog (3153, "导入网址"): the Internet shortcuts found below a
// folder (~/Favorites by default, or one the user picks), ticked by the user
// and saved as web sites of one category.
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
    // Replaces the list with the shortcuts below folder (progress, cancel).
    void Scan(const QString &folder);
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
    bool m_saved = false;
};
