// The settings page: database backup and restore, start at login, and sync
// with the user's other computers (CSyncPanel).
#pragma once

#include "data/logic/Database.h"

#include <QWidget>

class BrowseEdit;
class CSyncPanel;
class CGdipButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

class CDlgSet : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgSet(Database &database, QWidget *parent = nullptr);

public Q_SLOTS:
    void OnBackup();            // button 1001
    void OnRestore();           // button 1005
    void OnAutostartClick();    // check box 1024
    void OnRestoreAutoBackup(); // 还原 of the automatic backups' list

public:
    // Reads the automatic backups' folder into the list again.
    void ListAutoBackupFiles();
    QTreeWidget *AutoBackupList() const { return m_autoList; }
    QSpinBox *AutoBackupKeepBox() const { return m_autoKeep; }
    QLabel *AutoBackupFolderLabel() const { return m_autoFolder; }
    CSyncPanel *SyncPanel() const { return m_sync; }

Q_SIGNALS:
    // The database now holds a restored backup: pages showing records reload.
    void DatabaseRestored();
    // Records came from other computers by sync, in these tables: pages
    // showing them read their rows again, keeping the user's place.
    void SyncChangedRecords(const QStringList &tables);

protected:
    void showEvent(QShowEvent *event) override;
    // A drag on the page background moves the main window, as the frame does.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void ReadAutostart();
    void RestoreFrom(const QString &file);
    void OnKeepChanged(int keep);
    void Notice(const QString &text);
    bool Confirm(const QString &text);

    Database &m_database;
    QCheckBox *m_autostart = nullptr;
    BrowseEdit *m_backupFolder = nullptr;
    BrowseEdit *m_restoreFile = nullptr;
    CGdipButton *m_backupButton = nullptr;
    CGdipButton *m_restoreButton = nullptr;
    QLabel *m_autoFolder = nullptr;
    QTreeWidget *m_autoList = nullptr;
    QPushButton *m_autoRestore = nullptr;
    QSpinBox *m_autoKeep = nullptr;
    CSyncPanel *m_sync = nullptr;
};
