#pragma once

#include "T_Set.h"

#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class TDM_ClientForm;

// The decisions of the backup and restore dialog, apart from its window.
struct BackupDataRules
{
    enum Page
    {
        BackupPage = 0,
        RestorePage = 1
    };

    // The name chosen in the save dialog with the ".auf" ending; a name that already
    // ends so keeps it once. Empty when nothing was chosen.
    static QString backupFileName(const QString& chosen);
    // Empty when the backup may go there, else the text for the error dialog.
    static QString checkBackupPath(const QString& path);
    // Empty when the file can be restored from, else the text for the error dialog.
    static QString checkRestoreFile(const QString& path);

    // The file database is backed up and restored only after the user agrees.
    static QString question(Page page, int dbKind);
    // The information after success; exitsAfter tells whether the program then ends.
    static QString successText(Page page, int dbKind, const QString& path);
    static bool exitsAfter(Page page, int dbKind);
    static QString backupErrorText(int dbKind, const QString& message);
};

// Backup and restore of the local database (local run mode only): a backup page with the
// target file and a restore page with the file to restore from. After a restore, and after
// a backup of the file database, the program ends so that the next start opens the
// database anew.
class TBackupDataForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TBackupDataForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    QTabWidget* pages() const { return m_pages; }
    QLineEdit* backupPathEdit() const { return m_backupPath; }
    QLineEdit* restorePathEdit() const { return m_restorePath; }

    // Ends the program after a restore or a file backup; tests replace it.
    std::function<void()> exitProgram;

    bool CheckData() override;
    void SaveData() override;

protected:
    void FormShow() override;

private:
    QWidget* buildPage(const QString& caption, QLineEdit*& edit, QPushButton*& browse);
    void chooseBackupFile();
    void chooseRestoreFile();
    BackupDataRules::Page currentPage() const;
    void runBackup(const QString& path);
    void runRestore(const QString& path);

    TDM_ClientForm* m_client;
    QTabWidget* m_pages = nullptr;
    QLineEdit* m_backupPath = nullptr;
    QLineEdit* m_restorePath = nullptr;
    QPushButton* m_backupBrowse = nullptr;
    QPushButton* m_restoreBrowse = nullptr;
};
