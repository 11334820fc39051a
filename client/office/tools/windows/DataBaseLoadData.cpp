/*
 * Builds a wizard that imports customer data and drives it from the choice of source to the result
 * text. The pages sit in one QStackedWidget, and showPage moves between them and sets the buttons
 * to match. NextClick checks the typed connection and has ConnectSource open m_source. Choosing a
 * table then makes TableChanged fill the two mapping grids from m_import. StartClick copies the
 * grids back into m_import, checks them and calls RunImport, which keeps the window alive through
 * m_running until the import returns.
 */
#include "DataBaseLoadData.h"

#include "ClientDialogs.h"
#include "ClientError.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "WizardTitle.h"

#include <DataSet.h>
#include <SqlServerList.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using Rules = LoadDataRules;

// The page builders create the widgets that the rest of the constructor fills, so m_server and
// m_owner may be touched only after the stack is built. m_import is tied to the client here and
// serves every run of this window.
TDataBaseLoadDataForm::TDataBaseLoadDataForm(TDM_ClientForm* client, QWidget* parent)
    : TT_DialogForm(parent), m_client(client), m_import(*client)
{
    setObjectName(QStringLiteral("DataBaseLoadDataForm"));
    setWindowTitle(QStringLiteral("数据导入"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    // The list is evaluated from left to right and each page gets the next stack index, so this
    // order must equal the order of enum Page. A page out of place would make showPage open the
    // wrong one.
    for (QWidget* page : {kindPage(), sqlServerPage(), accessPage(), oraclePage(), excelPage(),
                          otherPage(), tablePage(), progressPage(), resultPage()})
        m_pages->addWidget(page);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_prior = new QPushButton(QStringLiteral("上一步"), this);
    m_next = new QPushButton(QStringLiteral("下一步"), this);
    m_cancel = new QPushButton(QStringLiteral("取 消"), this);
    for (QPushButton* button : {m_prior, m_next, m_cancel})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(m_prior, &QPushButton::clicked, this, [this] { PriorClick(); });
    connect(m_next, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(); });

    QStringList servers;
    kestrel::ListSqlServers(servers);
    m_server->addItems(servers);
    // Adding items to an empty combo box selects the first one. Index -1 takes that back, so no
    // server is entered until the user picks or types one.
    m_server->setCurrentIndex(-1);
    // The owner list: every user, the current one chosen.
    kestrel::DataSet* users = client->baseData()->addDataSet(QStringLiteral("pmx_User_Sale_Man"));
    client->OpenDataSetForUser(*users, false);
    for (int row = 0; row < users->recordCount(); ++row)
        m_owner->addItem(users->textAt(row, users->indexOf(u"User_Sale_Man_Name")));
    // findText gives -1 when the current user is not among the names. The box then shows no
    // choice, and StartClick passes an empty owner to checkStart.
    m_owner->setCurrentIndex(m_owner->findText(client->CurrentUserName));
    resize(720, 520);
    // Comes last because showPage changes the three buttons as well as the stack.
    showPage(KindPage);
}

TDataBaseLoadDataForm::~TDataBaseLoadDataForm() = default;

// Each radio button's id is its index in kindNames. sourceInput casts that id to a SourceKind and
// NextClick adds it to SqlServerPage, so names, kinds and source pages must share one order.
QWidget* TDataBaseLoadDataForm::kindPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wizardTitle(QStringLiteral("选择数据源"), page));
    m_kinds = new QButtonGroup(page);
    const QStringList names = Rules::kindNames();
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QRadioButton(names[i], page);
        m_kinds->addButton(button, i);
        layout->addWidget(button);
    }
    // With one button checked from the start in an exclusive group, checkedId never returns -1 to
    // NextClick or sourceInput.
    m_kinds->button(0)->setChecked(true);
    layout->addStretch();
    return page;
}

// Besides adding the row, this registers the box in m_edits under its object name, which is how
// sourceInput and otherChoices find it later. A second box with the same name would replace the
// first in the map.
QLineEdit* TDataBaseLoadDataForm::addEdit(QFormLayout* form, const QString& name,
                                          const QString& label, bool secret)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    form->addRow(label, edit);
    m_edits.insert(name, edit);
    return edit;
}

// An unknown name gives a null pointer. sourceInput uses the result without a test, so the names
// there must match those registered by the page builders.
QLineEdit* TDataBaseLoadDataForm::edit(const QString& name) const
{
    return m_edits.value(name);
}

QWidget* TDataBaseLoadDataForm::sourcePage(const QString& title, QWidget* body)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wizardTitle(title, page));
    layout->addWidget(body);
    layout->addStretch();
    return page;
}

// Puts a path box and its open button in one widget, so that the pair fits in a single form row.
// The layout makes the row the parent of the box, which the callers create without one.
QWidget* TDataBaseLoadDataForm::fileRow(QLineEdit* edit, const QString& filter)
{
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(edit);
    auto* open = new QPushButton(QStringLiteral("打 开"), row);
    box->addWidget(open);
    connect(open, &QPushButton::clicked, this, [this, edit, filter] {
        // The dialog starts at the path already typed. Cancelling returns an empty string, and
        // then the box keeps its text.
        const QString file = QFileDialog::getOpenFileName(this, QString(), edit->text(), filter);
        if (!file.isEmpty())
            edit->setText(file);
    });
    return row;
}

QWidget* TDataBaseLoadDataForm::sqlServerPage()
{
    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    // The server box is a combo box and so not in m_edits; sourceInput reads it through m_server.
    m_server = new QComboBox(body);
    m_server->setEditable(true);
    form->addRow(QStringLiteral("服务器："), m_server);
    addEdit(form, QStringLiteral("database"), QStringLiteral("数据库："));
    // The box stays, off and disabled, with the reason beside it: a user who looks for
    // the Windows login learns why it is not there.
    m_systemLogin = new QCheckBox(QStringLiteral("使用Windows身份验证"), body);
    m_systemLogin->setEnabled(false);
    form->addRow(QString(), m_systemLogin);
    auto* note = new QLabel(Rules::windowsLoginNote(), body);
    note->setObjectName(QStringLiteral("windowsLoginNote"));
    note->setWordWrap(true);
    form->addRow(QString(), note);
    addEdit(form, QStringLiteral("sqlUser"), QStringLiteral("用户名："));
    addEdit(form, QStringLiteral("sqlPassword"), QStringLiteral("密码："), true);
    addEdit(form, QStringLiteral("sqlOwner"), QStringLiteral("所有者："))
        ->setText(QStringLiteral("dbo"));
    return sourcePage(QStringLiteral("从MS SQLServer导入数据"), body);
}

QWidget* TDataBaseLoadDataForm::accessPage()
{
    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    // Built by hand instead of with addEdit, because the box goes inside fileRow and not straight
    // into the form. It must therefore be put in m_edits here, or sourceInput would get a null
    // pointer for "accessFile".
    auto* file = new QLineEdit;
    file->setObjectName(QStringLiteral("accessFile"));
    m_edits.insert(file->objectName(), file);
    form->addRow(QStringLiteral("数据库文件："),
                 fileRow(file, QStringLiteral("Access文件(*.mdb);;数据库文件(*.db *.sqlite);;"
                                              "所有文件(*.*)")));
    addEdit(form, QStringLiteral("accessPassword"), QStringLiteral("密码："), true);
    return sourcePage(QStringLiteral("从Access导入数据"), body);
}

QWidget* TDataBaseLoadDataForm::oraclePage()
{
    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    addEdit(form, QStringLiteral("oracleUser"), QStringLiteral("用户名："));
    addEdit(form, QStringLiteral("oracleService"), QStringLiteral("服务名："));
    addEdit(form, QStringLiteral("oraclePassword"), QStringLiteral("密码："), true);
    addEdit(form, QStringLiteral("oracleOwner"), QStringLiteral("所有者："))
        ->setText(QStringLiteral("SYS"));
    return sourcePage(QStringLiteral("从Oracle导入数据"), body);
}

QWidget* TDataBaseLoadDataForm::excelPage()
{
    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    auto* file = new QLineEdit;
    file->setObjectName(QStringLiteral("excelFile"));
    m_edits.insert(file->objectName(), file);
    form->addRow(QStringLiteral("EXCEL文件："),
                 fileRow(file, QStringLiteral("EXCEL文件(*.xls);;所有文件(*.*)")));
    return sourcePage(QStringLiteral("从Excel导入数据"), body);
}

QWidget* TDataBaseLoadDataForm::otherPage()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(new QLabel(QStringLiteral("数据连接属性："), body));
    auto* row = new QHBoxLayout;
    auto* connection = new QLineEdit(body);
    connection->setObjectName(QStringLiteral("connection"));
    m_edits.insert(connection->objectName(), connection);
    row->addWidget(connection);
    auto* open = new QPushButton(QStringLiteral("打 开"), body);
    connect(open, &QPushButton::clicked, this, [this] { otherChoices(); });
    row->addWidget(open);
    layout->addLayout(row);
    m_driverNote = new QLabel(body);
    m_driverNote->setObjectName(QStringLiteral("driverNote"));
    m_driverNote->setWordWrap(true);
    m_driverNote->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(m_driverNote);
    // Listening to textChanged keeps the note in step with typed text and also with the text
    // otherChoices sets, since setText emits the same signal.
    connect(connection, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_driverNote->setText(Rules::ansiDriverNote(text)); });
    return sourcePage(QStringLiteral("从其它数据源导入数据"), body);
}

// Offers the ODBC drivers and data sources as a fixed list and puts the chosen one in the
// connection box. An empty list ends with a message, and a cancelled choice leaves the box as it
// was.
void TDataBaseLoadDataForm::otherChoices()
{
    const QStringList choices = Rules::preferUnicodeDrivers(ImportSource::odbcChoices());
    if (choices.isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("没有找到已安装的ODBC驱动程序或数据源！"));
        return;
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, QStringLiteral("数据连接属性"),
                                                 QStringLiteral("驱动程序或数据源："), choices, 0,
                                                 false, &ok);
    if (ok)
        edit(QStringLiteral("connection"))->setText(chosen);
}

QWidget* TDataBaseLoadDataForm::tablePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wizardTitle(QStringLiteral("选择数据表"), page));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("源数据表："), page));
    m_table = new QComboBox(page);
    m_table->setMinimumWidth(200);
    top->addWidget(m_table);
    top->addStretch();
    layout->addLayout(top);
    // The signal also fires when code changes the box, not just the user. That is why
    // ConnectSource blocks it while it empties and refills the list.
    connect(m_table, &QComboBox::currentTextChanged, this, [this] { TableChanged(); });
    auto* grids = new QHBoxLayout;
    // Each pair holds the address of a member pointer, so the loop body assigns m_customerGrid and
    // m_contactGrid themselves. Both start with no rows; fillGrid adds them once a table is
    // chosen.
    for (auto [grid, title] : {std::pair{&m_customerGrid, QStringLiteral("客户信息")},
                               std::pair{&m_contactGrid, QStringLiteral("联系人信息")}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(title, page));
        *grid = new QTableWidget(0, 2, page);
        (*grid)->setHorizontalHeaderLabels({QStringLiteral("目的字段"), QStringLiteral("源字段")});
        (*grid)->verticalHeader()->hide();
        (*grid)->horizontalHeader()->setStretchLastSection(true);
        column->addWidget(*grid);
        grids->addLayout(column);
    }
    layout->addLayout(grids);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("所属人员："), page));
    m_owner = new QComboBox(page);
    bottom->addWidget(m_owner);
    bottom->addStretch();
    auto* start = new QPushButton(QStringLiteral("开始导入"), page);
    connect(start, &QPushButton::clicked, this, [this] { StartClick(); });
    bottom->addWidget(start);
    layout->addLayout(bottom);
    return page;
}

QWidget* TDataBaseLoadDataForm::progressPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wizardTitle(QStringLiteral("进度"), page));
    layout->addStretch();
    m_progress = new QProgressBar(page);
    layout->addWidget(m_progress);
    m_progressText = new QLabel(page);
    layout->addWidget(m_progressText);
    layout->addStretch();
    return page;
}

QWidget* TDataBaseLoadDataForm::resultPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wizardTitle(QStringLiteral("结果"), page));
    m_result = new QPlainTextEdit(page);
    m_result->setReadOnly(true);
    layout->addWidget(m_result);
    return page;
}

int TDataBaseLoadDataForm::currentPage() const
{
    return m_pages->currentIndex();
}

// The comparisons rely on the order of enum Page. On KindPage the back button is visible but
// disabled, on the five source pages both buttons work, and on TablePage the next button goes
// because the import has its own start button. On the progress and result pages only the third
// button is left.
void TDataBaseLoadDataForm::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    m_prior->setEnabled(page >= SqlServerPage && page <= TablePage);
    m_next->setVisible(page < TablePage);
    m_prior->setVisible(page <= TablePage);
    m_cancel->setText(page == ResultPage ? QStringLiteral("关 闭") : QStringLiteral("取 消"));
}

void TDataBaseLoadDataForm::chooseKind(Rules::SourceKind kind)
{
    m_kinds->button(kind)->setChecked(true);
}

// Reads just the boxes that belong to the checked kind; the other members keep the defaults of
// SourceInput. Text typed on another source page therefore never reaches the check or the
// connection.
Rules::SourceInput TDataBaseLoadDataForm::sourceInput() const
{
    Rules::SourceInput in;
    in.kind = Rules::SourceKind(m_kinds->checkedId());
    const auto text = [this](const char* name) { return edit(QString::fromLatin1(name))->text(); };
    switch (in.kind) {
    case Rules::SqlServer:
        in.server = m_server->currentText();
        in.database = text("database");
        in.systemLogin = m_systemLogin->isChecked();
        in.user = text("sqlUser");
        in.password = text("sqlPassword");
        in.owner = text("sqlOwner");
        break;
    case Rules::Access:
        in.file = text("accessFile");
        in.password = text("accessPassword");
        break;
    case Rules::Oracle:
        in.user = text("oracleUser");
        in.service = text("oracleService");
        in.password = text("oraclePassword");
        in.owner = text("oracleOwner");
        break;
    case Rules::Excel:
        in.file = text("excelFile");
        break;
    // A kind without a case of its own is described by the connection text alone.
    default:
        in.connection = text("connection");
        break;
    }
    return in;
}

// From the kind page this only turns the page. From a source page it goes on to the table page
// when the input passes checkSourcePage and the source opens; otherwise the user stays there with
// the typed values intact.
void TDataBaseLoadDataForm::NextClick()
{
    const int page = currentPage();
    if (page == KindPage) {
        // Turns the radio id into a page index: id 2 gives 1 + 2 = 3, which is OraclePage.
        showPage(SqlServerPage + m_kinds->checkedId());
        return;
    }
    const QString problem = Rules::checkSourcePage(
        sourceInput(), [](const QString& file) { return QFileInfo::exists(file); });
    if (!problem.isEmpty()) {
        ClientDialogs::MessageDialog(problem);
        return;
    }
    if (ConnectSource())
        showPage(TablePage);
}

// Goes back to the kind page from the table page too, not one page at a time. The open source
// stays in m_source until the next ConnectSource replaces it.
void TDataBaseLoadDataForm::PriorClick()
{
    showPage(KindPage);
}

// Replaces the open source and resets whatever depended on the old one. On failure it shows the
// error and returns false with m_source null, a state in which TableChanged and StartClick do
// nothing.
bool TDataBaseLoadDataForm::ConnectSource()
{
    // The old source is released before the new one is opened, so the two are never held together.
    m_source.reset();
    QString error;
    {
        // Without the block, emptying the box would emit currentTextChanged and run TableChanged
        // in the middle of the switch.
        const QSignalBlocker block(m_table);
        m_table->clear();
    }
    m_source = ImportSource::open(sourceInput(), &error);
    if (!m_source) {
        ClientDialogs::MessageDialog(error);
        return false;
    }
    // This block lasts until the method returns. addItems selects the first table, which would
    // otherwise load its columns at once; index -1 then leaves the choice to the user.
    const QSignalBlocker block(m_table);
    m_table->addItems(m_source->tables());
    m_table->setCurrentIndex(-1);
    // An empty column list and empty rows clear the mapping of the previous source, so its columns
    // cannot be shown beside the new tables.
    m_import.mapColumns({});
    fillGrid(m_customerGrid, {});
    fillGrid(m_contactGrid, {});
    return true;
}

// Has the mapping worked out from the table's columns and shows it in both grids. mapColumns comes
// first because fillGrid reads m_import's lists. An empty name means that no table is chosen, and
// then the grids stay as they are.
void TDataBaseLoadDataForm::TableChanged()
{
    const QString table = m_table->currentText();
    if (table.isEmpty() || !m_source)
        return;
    m_import.mapColumns(m_source->columns(table));
    fillGrid(m_customerGrid, m_import.customerMapping);
    fillGrid(m_contactGrid, m_import.contactMapping);
}

// Grid row n shows mapping row n: the target as text in column 0, the source as an editable box in
// column 1. gridRows relies on this order to read the mapping back. The grid takes ownership of
// the items and boxes and deletes those it replaces.
void TDataBaseLoadDataForm::fillGrid(QTableWidget* grid, const QList<Rules::MappingRow>& rows)
{
    grid->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        grid->setItem(row, 0, new QTableWidgetItem(rows[row].target));
        auto* pick = new QComboBox(grid);
        pick->setEditable(true);
        // The blank first entry lets the user leave a target field without a source column.
        pick->addItem(QString());
        pick->addItems(m_import.sourceColumns);
        // As the box is editable, a text that is not in its list is still shown and later read
        // back.
        pick->setCurrentText(rows[row].source);
        grid->setCellWidget(row, 1, pick);
    }
    grid->resizeColumnToContents(0);
}

// Returns an empty string for a row that has no box, the same answer as for a blank choice.
QString TDataBaseLoadDataForm::sourceField(QTableWidget* grid, int row) const
{
    const auto* pick = qobject_cast<QComboBox*>(grid->cellWidget(row, 1));
    return pick ? pick->currentText() : QString();
}

void TDataBaseLoadDataForm::setSourceField(QTableWidget* grid, int row, const QString& column)
{
    if (auto* pick = qobject_cast<QComboBox*>(grid->cellWidget(row, 1)))
        pick->setCurrentText(column);
}

// The reverse of fillGrid: it collects targets and sources in row order, with edits the user made.
// A missing cell becomes an empty string, so the result has one entry for each grid row.
QList<Rules::MappingRow> TDataBaseLoadDataForm::gridRows(QTableWidget* grid) const
{
    QList<Rules::MappingRow> rows;
    for (int row = 0; row < grid->rowCount(); ++row)
        rows.append({grid->item(row, 0) ? grid->item(row, 0)->text() : QString(),
                     sourceField(grid, row)});
    return rows;
}

// The m_running test stops a second import from starting inside the first, which handles window
// events while it works.
void TDataBaseLoadDataForm::StartClick()
{
    if (!m_source || m_running)
        return;
    // The grids hold the user's latest choices, so they are copied back before the checks and the
    // import read the mapping from m_import.
    m_import.customerMapping = gridRows(m_customerGrid);
    m_import.contactMapping = gridRows(m_contactGrid);
    // Row 0 of the customer grid is checked on its own, together with the caption of target 0.
    // value(0) gives a default entry when the list is empty, so an empty grid does not fail here.
    const QString problem = Rules::checkStart(
        m_import.customerMapping.value(0).source, m_import.customerTargets.value(0).caption,
        m_import.sourceColumns, m_owner->currentText());
    if (!problem.isEmpty()) {
        ClientDialogs::MessageDialog(problem);
        return;
    }
    // A blank or mistyped source in the first contact row is not among the columns, so the user is
    // asked first. Answering no returns to the table page with the mapping kept.
    if (!m_import.sourceColumns.contains(m_import.contactMapping.value(0).source) &&
        !ClientDialogs::QuestionDialog(Rules::noContactQuestion()))
        return;
    RunImport();
}

// Runs the import on the calling thread, with the window kept responsive by the progress callback.
// The result page appears only when the import returns normally; an exception is shown in a dialog
// and leaves the current page up.
void TDataBaseLoadDataForm::RunImport()
{
    m_running = true;
    m_result->clear();
    CustomerImport::Result result;
    bool finished = false;
    try {
        result = m_import.RunImport(*m_source, m_table->currentText(), m_owner->currentText(),
                                    [this](int total, int current) {
                                        // The page turns at the first progress report. An import
                                        // that throws before reporting leaves the user on the
                                        // table page with the mapping.
                                        if (currentPage() != ProgressPage)
                                            showPage(ProgressPage);
                                        // The maximum must be set first, because QProgressBar
                                        // ignores a value above it. With the initial maximum of
                                        // 100, a current count of 120 out of 250 would be dropped.
                                        m_progress->setMaximum(total);
                                        m_progress->setValue(current);
                                        m_progressText->setText(
                                            Rules::progressText(total, current));
                                        // Lets the bar repaint and clicks arrive during the
                                        // import. A close request can come in here, which is why
                                        // done tests m_running.
                                        QApplication::processEvents();
                                    });
        finished = true;
    } catch (...) {
        ClientDialogs::ErrorDialog(ClientError::textOf(std::current_exception()));
    }
    // Cleared before the close below; otherwise done would put that close off again.
    m_running = false;
    if (finished) {
        m_result->setPlainText(
            Rules::resultText(result.duplicates, result.failed, result.refused, result.counts()));
        showPage(ResultPage);
    }
    if (m_closeAfterRun)
        close();
}

// Closing in mid-run would pull the window away from RunImport, which is still using its widgets
// and source. The request is therefore noted in m_closeAfterRun and its result value dropped;
// RunImport calls close itself at the end.
void TDataBaseLoadDataForm::done(int result)
{
    if (m_running) {
        m_closeAfterRun = true;
        return;
    }
    TT_DialogForm::done(result);
}
