/*
 * Backs up the client's database to a chosen file or restores it from one. The rules at the top
 * work on plain values and return the texts to show, an empty string meaning no error or no
 * question. The form checks the path of the open page in CheckData; SaveData then asks where
 * needed, runs the work through the data layer and, where the run ends the session, closes the
 * connection, reports success and quits.
 */
#include "BackupData.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "KestrelApplication.h"
#include "RunModeChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kEnding = QStringLiteral(".auf");

QString quoted(const QString& path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// A backup or restore can take a while; the cursor says so.
class BusyCursor
{
public:
    // Override cursors form a stack, so each set needs exactly one restore; copying is barred
    // because a copy would restore once too often.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

QString BackupDataRules::backupFileName(const QString& chosen)
{
    // "D:\a" becomes "D:\a.auf" and "D:\a.AUF" stays; an empty choice stays empty rather than
    // turning into a bare ending.
    if (chosen.isEmpty() || chosen.endsWith(kEnding, Qt::CaseInsensitive)) {
        return chosen;
    }
    return chosen + kEnding;
}

QString BackupDataRules::checkBackupPath(const QString& path)
{
    const QFileInfo target(path.trimmed());
    // The file itself need not exist, but its folder must. "D:\x\" has no file name and an
    // existing folder is no target, so both are refused.
    if (path.trimmed().isEmpty() || target.fileName().isEmpty() || target.isDir() ||
        !QFileInfo(target.absolutePath()).isDir()) {
        return QStringLiteral("备份的目录不存在，\r请输入正确的备份目录！");
    }
    return {};
}

QString BackupDataRules::checkRestoreFile(const QString& path)
{
    const QFileInfo source(path.trimmed());
    if (path.trimmed().isEmpty() || !source.isFile()) {
        return QStringLiteral("所选文件不存在，请检查！");
    }
    return {};
}

QString BackupDataRules::question(Page page, int dbKind)
{
    // Other kinds get no question on either page, and SaveData goes straight on.
    if (dbKind != DbKindFile) {
        return {};
    }
    return page == BackupPage
               ? QStringLiteral("使用备份数据库的功能必需暂时断开数据库连接，继续吗？")
               : QStringLiteral("确实要还原数据库吗？");
}

bool BackupDataRules::exitsAfter(Page page, int dbKind)
{
    // A restore ends the program for every kind, a backup only for the file kind. successText must
    // agree with this, as its text for a file backup announces the exit.
    return page == RestorePage || dbKind == DbKindFile;
}

QString BackupDataRules::successText(Page page, int dbKind, const QString& path)
{
    if (page == RestorePage) {
        return QStringLiteral("已成功从") + quoted(path) + QStringLiteral("还原");
    }
    if (dbKind == DbKindFile) {
        return QStringLiteral("数据库成功备份到") + quoted(path) +
               QStringLiteral("\r系统即将退出！");
    }
    return QStringLiteral("数据库成功备份到") + quoted(path) + QStringLiteral("！");
}

QString BackupDataRules::backupErrorText(int dbKind, const QString& message)
{
    return dbKind == DbKindFile ? QStringLiteral("压缩数据库出错！错误信息如下：\r") + message
                                : message;
}

TBackupDataForm::TBackupDataForm(TDM_ClientForm* client, QWidget* parent)
    : TT_SetForm(parent), m_client(client)
{
    setWindowTitle(QStringLiteral("数据备份与恢复"));
    // The zero timer puts the quit off until control is back in the event loop, so the save under
    // way finishes first.
    exitProgram = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };

    m_pages = new QTabWidget(contentPanel());
    m_pages->setObjectName(QStringLiteral("suiPageControl1"));
    // The tab order must match the Page values, since FormShow and currentPage use them as tab
    // indexes.
    m_pages->addTab(buildPage(QStringLiteral("选择备份目录："), m_backupPath, m_backupBrowse),
                    QStringLiteral("备份数据库"));
    m_pages->addTab(buildPage(QStringLiteral("选择还原的文件："), m_restorePath, m_restoreBrowse),
                    QStringLiteral("恢复数据库"));
    auto* content = new QVBoxLayout(contentPanel());
    content->addWidget(m_pages);

    connect(m_backupBrowse, &QPushButton::clicked, this,
            [this] { KestrelApplication::guard([this] { chooseBackupFile(); }); });
    connect(m_restoreBrowse, &QPushButton::clicked, this,
            [this] { KestrelApplication::guard([this] { chooseRestoreFile(); }); });
    resize(420, 220);
}

// Hands the new edit and button back through the references, so the same code fills the members of
// both pages; the connects in the constructor must come after it.
QWidget* TBackupDataForm::buildPage(const QString& caption, QLineEdit*& edit, QPushButton*& browse)
{
    // No parent yet: addTab takes the page over, and its children with it.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(caption, page));
    auto* row = new QHBoxLayout;
    edit = new QLineEdit(page);
    browse = new QPushButton(QStringLiteral("..."), page);
    browse->setAutoDefault(false);
    browse->setFixedWidth(32);
    row->addWidget(edit);
    row->addWidget(browse);
    column->addLayout(row);
    column->addStretch();
    return page;
}

void TBackupDataForm::FormShow()
{
    TT_SetForm::FormShow();
    ActionCode = SetFormProtocol::ActionEdit;
    // Each showing starts on the backup page, whichever was open before.
    m_pages->setCurrentIndex(BackupDataRules::BackupPage);
}

BackupDataRules::Page TBackupDataForm::currentPage() const
{
    return m_pages->currentIndex() == BackupDataRules::RestorePage ? BackupDataRules::RestorePage
                                                                   : BackupDataRules::BackupPage;
}

void TBackupDataForm::chooseBackupFile()
{
    const QString chosen = QFileDialog::getSaveFileName(
        this, QString(), m_backupPath->text(), QStringLiteral("Orvale数据库备份文件(*.auf)"));
    if (!chosen.isEmpty()) {
        m_backupPath->setText(QDir::toNativeSeparators(BackupDataRules::backupFileName(chosen)));
    }
}

void TBackupDataForm::chooseRestoreFile()
{
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), m_restorePath->text(),
                                                        QStringLiteral("l数据库备份文件(*.auf)"));
    if (!chosen.isEmpty()) {
        m_restorePath->setText(QDir::toNativeSeparators(chosen));
    }
}

bool TBackupDataForm::CheckData()
{
    const QString error = currentPage() == BackupDataRules::RestorePage
                              ? BackupDataRules::checkRestoreFile(m_restorePath->text())
                              : BackupDataRules::checkBackupPath(m_backupPath->text());
    if (!error.isEmpty()) {
        ClientDialogs::ErrorDialog(error);
        return false;
    }
    return true;
}

void TBackupDataForm::SaveData()
{
    if (!m_client) {
        return;
    }
    const BackupDataRules::Page page = currentPage();
    const QString question = BackupDataRules::question(page, m_client->DbKind);
    if (!question.isEmpty() && !ClientDialogs::QuestionDialog(question)) {
        return;
    }
    if (page == BackupDataRules::RestorePage) {
        // Trimmed as in the checks, so the path used is the one that was checked.
        runRestore(m_restorePath->text().trimmed());
    } else {
        runBackup(m_backupPath->text().trimmed());
    }
}

void TBackupDataForm::runBackup(const QString& path)
{
    const int kind = m_client->DbKind;
    QString error;
    bool ok = false;
    {
        // The block ends the wait cursor before any dialog opens.
        BusyCursor busy;
        ok = m_client->BackupDatabase(path, &error);
    }
    if (!ok) {
        // For the file kind the message gets a heading line about compressing; other kinds show
        // the data layer's text alone.
        ClientDialogs::ErrorDialog(BackupDataRules::backupErrorText(kind, error));
        return;
    }
    const bool exits = BackupDataRules::exitsAfter(BackupDataRules::BackupPage, kind);
    if (exits) {
        m_client->CloseLocalConnection();
    }
    ClientDialogs::ShowInfo(BackupDataRules::successText(BackupDataRules::BackupPage, kind, path));
    if (exits && exitProgram) {
        exitProgram();
    }
}

void TBackupDataForm::runRestore(const QString& path)
{
    const int kind = m_client->DbKind;
    QString error;
    bool ok = false;
    {
        BusyCursor busy;
        ok = m_client->RestoreDatabase(path, &error);
    }
    if (!ok) {
        ClientDialogs::ErrorDialog(error);
        return;
    }
    // Unlike in runBackup there is no condition, as exitsAfter is true for every restore; the
    // connection goes before the message and the quit.
    m_client->CloseLocalConnection();
    ClientDialogs::ShowInfo(BackupDataRules::successText(BackupDataRules::RestorePage, kind, path));
    if (exitProgram) {
        exitProgram();
    }
}
