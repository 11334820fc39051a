/*
 * Collects fax numbers and files, converts the ticked files into one TIFF and sends it through the
 * fax account. CheckData drives everything in a fixed order: local checks, login, conversion,
 * sending, logging. Each step needs the one before it, and the first failure ends the run.
 * Failures are either reported with a message and a false result, or thrown as ClientError to the
 * caller of CheckData. The window title serves as the progress display.
 */
#include "SendFax.h"

#include "ClientDialogs.h"
#include "ClientError.h"
#include "DM_Client.h"
#include "FaxRules.h"
#include "FaxSending.h"
#include "SmsService.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

TSendFaxForm::TSendFaxForm(TDM_ClientForm* client, QWidget* parent)
    : TT_SetForm(parent), m_fax(*client, ServiceAccounts::Kind::Fax)
{
    setObjectName(QStringLiteral("SendFaxForm"));
    setWindowTitle(QStringLiteral("发送传真"));
    ActionCode = SetFormProtocol::ActionNew;
    auto* grid = new QGridLayout(contentPanel());
    grid->addWidget(new QLabel(QStringLiteral("传真列表"), this), 0, 0);
    m_numbers = new QPlainTextEdit(this);
    m_numbers->setMinimumSize(150, 220);
    grid->addWidget(m_numbers, 1, 0, 4, 1);
    m_path = new QLineEdit(this);
    m_path->setReadOnly(true);
    auto* browseButton = new QPushButton(QStringLiteral("浏览..."), this);
    grid->addWidget(m_path, 0, 1);
    grid->addWidget(browseButton, 0, 2);
    m_files = new QTreeWidget(this);
    m_files->setHeaderLabels({QString(), QStringLiteral("待发送文件名")});
    m_files->setRootIsDecorated(false);
    m_files->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_files->setMinimumSize(360, 160);
    grid->addWidget(m_files, 1, 1, 1, 2);
    auto* priorityRow = new QHBoxLayout;
    priorityRow->addWidget(new QLabel(QStringLiteral("优先级:"), this));
    m_priority = new QComboBox(this);
    // CheckData passes the index of the chosen entry to FaxRules::priorityOf, so the order of
    // these two entries matters.
    m_priority->addItems({QStringLiteral("普通级"), QStringLiteral("优先级")});
    priorityRow->addWidget(m_priority);
    priorityRow->addWidget(new QLabel(QStringLiteral("优先发送将加收10%费用"), this));
    priorityRow->addStretch();
    grid->addLayout(priorityRow, 2, 1, 1, 2);
    grid->addWidget(
        new QLabel(QStringLiteral("注意:选择发送的文件请提前关闭,而且文件不能加密！"), this), 3, 1,
        1, 2);
    grid->setColumnStretch(1, 1);
    okButton()->setText(QStringLiteral("发 送"));
    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    // Must happen before CheckData, which reads the account name from this data.
    m_fax.openIfClosed();
}

void TSendFaxForm::ShowSendFax(TDM_ClientForm* client, const QString& numbers, QWidget* parent)
{
    TSendFaxForm dialog(client, parent);
    dialog.SetNumbers(numbers);
    dialog.exec();
}

void TSendFaxForm::SetNumbers(const QString& numbers)
{
    m_numbers->setPlainText(numbers);
}

void TSendFaxForm::browse()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("所有文件 (*.*)"));
    if (path.isEmpty())
        return;
    // The path field only shows the last choice, with native separators. The list gets the path as
    // the file dialog returned it, and only the list is sent.
    m_path->setText(QDir::toNativeSeparators(path));
    AddFile(path);
}

void TSendFaxForm::AddFile(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return;
    // The comparison is exact, so the same file written with other separators or in other letter
    // case counts as a new entry.
    for (int i = 0; i < m_files->topLevelItemCount(); ++i)
        if (m_files->topLevelItem(i)->text(1) == trimmed)
            return;
    auto* item = new QTreeWidgetItem(m_files, {QString(), trimmed});
    // Column 0 holds only the tick that tickedFiles looks at; the path is in column 1.
    item->setCheckState(0, Qt::Checked);
}

QStringList TSendFaxForm::tickedFiles() const
{
    // Read afresh on each call, in list order. The check, the conversion and the log entry each
    // call it.
    QStringList files;
    for (int i = 0; i < m_files->topLevelItemCount(); ++i)
        if (m_files->topLevelItem(i)->checkState(0) == Qt::Checked)
            files << m_files->topLevelItem(i)->text(1);
    return files;
}

QString TSendFaxForm::tiffPath() const
{
    const QString folder = m_fax.client().TempDir;
    // Thrown rather than returned as an empty path, which the conversion could not write to.
    // ConvertFiles lets the exception pass.
    if (folder.isEmpty())
        throw ClientError(QStringLiteral("没有可用的临时文件夹，不能转换传真文件！"));
    // The name is fixed, so the conversion and the later send mean the same file without handing
    // the path along.
    return QDir(folder).filePath(QStringLiteral("vexol.tif"));
}

QStringList TSendFaxForm::numberLines() const
{
    const QString text = m_numbers->toPlainText();
    if (text.isEmpty())
        return {};
    // Blank lines inside the text stay as empty entries, and only one trailing break is dropped:
    // "a", blank, "b" gives three entries. They therefore reach FaxRules::checkNumbers instead of
    // vanishing silently.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast(); // the break after the last line starts no line
    return lines;
}

void TSendFaxForm::showStage(const QString& text)
{
    setWindowTitle(text);
}

bool TSendFaxForm::ConnectFaxServer()
{
    const QString account = m_fax.accountName();
    if (account.isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("请在传真管理中设置您的账号"));
        return false;
    }
    // Nothing is shown here when this check fails, unlike the missing account above.
    if (!SmsService::CheckFaxAccount(account))
        return false;
    int code = 0;
    try {
        // This FaxSending is a temporary, and CheckData makes another for the send, so nothing
        // held in the object itself carries over from the login.
        code = FaxSending(m_fax).login();
    } catch (...) {
        ClientDialogs::ErrorDialog(QStringLiteral("连接失败: ") +
                                   ClientError::textOf(std::current_exception()));
        return false;
    }
    // Zero is the only success. Other codes fail even when FaxRules has no text for them, in which
    // case no message appears.
    if (code == 0)
        return true;
    const QString text = FaxRules::connectionFailureText(code);
    if (!text.isEmpty())
        ClientDialogs::MessageDialog(text);
    return false;
}

bool TSendFaxForm::ConvertFiles()
{
    showStage(QStringLiteral("正准备转换文件格式..."));
    const QStringList files = tickedFiles();
    for (qsizetype i = 0; i < files.size(); ++i)
        showStage(QStringLiteral("获取源文件..."));
    showStage(QStringLiteral("文件格式转换..."));
    // All ticked files go into one conversion. The result tells a converter that could not start
    // (ready is false) from one that ran but produced no page.
    const FaxSending::Conversion done = FaxSending::convert(files, tiffPath());
    QString failure;
    if (!done.ready)
        failure = QStringLiteral("初始化文档转换环境失败，请确认已经安装Fax Printer");
    else if (done.pages < 1)
        failure = QStringLiteral("转换文件失败!");
    if (failure.isEmpty())
        return true;
    // The failure stays in the window title after the message is closed, as the dialog remains
    // open.
    showStage(failure);
    ClientDialogs::MessageDialog(failure);
    return false;
}

bool TSendFaxForm::CheckData()
{
    const QStringList numbers = numberLines();
    if (numbers.isEmpty()) {
        ClientDialogs::MessageDialog(FaxRules::noNumbersText());
        return false;
    }
    // What the fax server or the conversion would refuse is refused before connecting.
    QString problem = FaxRules::checkNumbers(numbers);
    // The files are looked at only when the numbers passed, so the user sees one problem at a
    // time.
    if (problem.isEmpty())
        problem = FaxRules::checkFiles(tickedFiles());
    if (!problem.isEmpty()) {
        ClientDialogs::MessageDialog(problem);
        return false;
    }
    // The login comes first, so a refused account costs no conversion.
    if (!ConnectFaxServer() || !ConvertFiles())
        return false;
    showStage(QStringLiteral("加载传真号码..."));
    showStage(QStringLiteral("正在发送传真..."));
    // Lets the new title be painted before the blocking send. User input is held back, so a second
    // click on the send button cannot start another send from in here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const int code = FaxSending(m_fax).send(tiffPath(), numbers,
                                            FaxRules::priorityOf(m_priority->currentIndex()));
    // Only negative codes are failures; zero and above count as sent.
    if (code < 0)
        throw ClientError(QStringLiteral("发送传真失败，错误代码：%1").arg(code));
    ClientDialogs::MessageDialog(QStringLiteral("传真发送完毕"));
    showStage(QStringLiteral("传真发送完毕"));
    // Reached only after a successful send. Numbers are logged joined by commas, files by
    // semicolons, with the count of number lines.
    m_fax.logSend(numbers.join(QLatin1Char(',')), tickedFiles().join(QLatin1Char(';')),
                  int(numbers.size()));
    return true;
}
