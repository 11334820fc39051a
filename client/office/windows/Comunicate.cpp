/*
 * Shows an address book on two tabs, each with a tree on the left that filters the grid on the
 * right. The constructor opens the data, builds the widgets and fills the trees, in that order, as
 * the later steps use what the earlier ones made. A tree click looks up the node's name, takes the
 * key of that record and sets it as a filter on the grid's data set. Contacts and their categories
 * belong to the office module and are changed through its editors and delete calls; the staff tab
 * works on the form's own copy, m_users.
 */
#include "Comunicate.h"

#include "AddressBookRules.h"
#include "DM_MyOffice.h"
#include "Set_Comunicate.h"
#include "Set_Comunicate_Genre.h"
#include "TreeClicks.h"

#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <GridExportDialog.h>
#include <LQDBGrid.h>

#include <QAction>
#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

using kestrel::DataSet;

namespace {
// The trees show the name fields, while the record filters compare the key fields.
const QString kGenreName = QStringLiteral("Comm_LinkMan_Genre_Name");
const QString kGenreKey = QStringLiteral("Comm_LinkMan_Genre_ID");
const QString kDepartmentName = QStringLiteral("User_Department_Name");
const QString kDepartmentKey = QStringLiteral("User_Department_ID");
constexpr int kMinPane = 60;

QList<GridColumn> personalColumns()
{
    // The empty titles are filled in by captioned when the grid is set up.
    return {{QStringLiteral("Comm_LinkMan_Name"), QString(), 78},
            {QStringLiteral("Comm_LinkMan_Sex"), QString(), 75},
            {QStringLiteral("Comm_LinkMan_Phone"), QString(), 80},
            {QStringLiteral("Comm_LinkMan_Mobile"), QString(), 80},
            {QStringLiteral("Comm_LinkMan_Mail"), QString(), 68},
            {QStringLiteral("Comm_LinkMan_OICQ"), QString(), 72},
            {QStringLiteral("Comm_LinkMan_ICQ"), QString(), 72},
            {QStringLiteral("Comm_LinkMan_MSN"), QString(), 73},
            {QStringLiteral("Comm_LinkMan_Address"), QString(), 78},
            {QStringLiteral("Comm_LinkMan_Birthday"), QString(), 79},
            {QStringLiteral("Comm_LinkMan_Memo"), QString(), 97}};
}

QList<GridColumn> companyColumns()
{
    return {{QStringLiteral("User_Sale_Man_Name"), QString(), 115},
            {QStringLiteral("User_Sale_Man_Sex"), QString(), 45},
            {QStringLiteral("User_Sale_Man_PhoneWork"), QString(), 91},
            {QStringLiteral("User_Sale_Man_Mobile"), QString(), 109},
            {QStringLiteral("User_Sale_Man_PhoneHome"), QString(), 91},
            {QStringLiteral("User_Sale_Man_Mail"), QString(), 82},
            {QStringLiteral("User_Sale_Man_Birthday"), QString(), 83},
            {QStringLiteral("User_Sale_Man_Address"), QString(), 113},
            {kDepartmentName, QString(), 100},
            {QStringLiteral("User_Department_Phone"), QStringLiteral("部门电话"), 90},
            {QStringLiteral("User_Department_Fax"), QStringLiteral("部门传真"), 90}};
}

// Grid titles come from the custom captions, the two department columns excepted.
QList<GridColumn> captioned(QList<GridColumn> columns, const TDM_ClientForm& client)
{
    for (GridColumn& column : columns)
        if (column.title.isEmpty())
            column.title = client.fieldCaption(column.fieldName);
    return columns;
}

} // namespace

TComunicateForm::TComunicateForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client),
      m_module(client->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm")))
{
    setObjectName(QStringLiteral("ComunicateForm"));
    setWindowTitle(QStringLiteral("通讯录"));
    // Comes first, because buildLayout and fillPersonalTree use the module's contact and category
    // data sets.
    m_module->OpenAddressBook();
    TDM_UserForm* base = client->baseData();
    DataSet* staff = base->addDataSet(QStringLiteral("pmx_User_Sale_Man"));
    // A data set that is already active is used as it stands, without running its query again.
    if (!staff->isActive())
        client->OpenNamedQuery(*staff, QStringLiteral("pmx_User_Sale_Man"));
    // The form filters its own copy, so choosing a department does not filter the staff data set
    // held in the base data.
    m_users.copyFrom(*staff, false);
    m_users.setFiltered(false);
    DataSet* departments = base->addDataSet(QStringLiteral("pmx_User_Department"));
    if (!departments->isActive())
        client->OpenNamedQuery(*departments, QStringLiteral("pmx_User_Department"));
    buildLayout();
    buildMenus();
    fillPersonalTree();
    // FillTree ends by running the tree's click handler, which needs m_users and the grids to be
    // ready.
    FillTree(QStringLiteral("公司通讯录"), kDepartmentName, m_companyTree, *departments);
}

// Hands the new tree and grid back through the reference parameters. The splitter is their Qt
// parent and is itself created under m_tabs, so m_tabs must exist before this is called.
QWidget* TComunicateForm::page(QTreeWidget*& tree, TLQDBGrid*& grid, const QString& gridName)
{
    auto* splitter = new QSplitter(Qt::Horizontal, m_tabs);
    // Together with the minimum widths this stops the user from dragging either pane below
    // kMinPane.
    splitter->setChildrenCollapsible(false);
    tree = new QTreeWidget(splitter);
    tree->setHeaderHidden(true);
    tree->setMinimumWidth(kMinPane);
    grid = new TLQDBGrid(splitter);
    grid->setObjectName(gridName);
    grid->setMinimumWidth(kMinPane);
    splitter->setSizes({160, 640});
    return splitter;
}

void TComunicateForm::buildLayout()
{
    // page reads m_tabs as the parent of its splitter, so the tab widget has to be assigned first.
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(page(m_personalTree, m_personalGrid, QStringLiteral("DBGrid1")),
                   QStringLiteral("个人通讯录"));
    m_tabs->addTab(page(m_companyTree, m_companyGrid, QStringLiteral("DBGrid2")),
                   QStringLiteral("公司通讯录"));
    m_personalGrid->setDataSet(m_module->pmx_Comm_LinkMan);
    m_personalGrid->setColumns(captioned(personalColumns(), *m_client));
    m_companyGrid->setDataSet(&m_users);
    m_companyGrid->setColumns(captioned(companyColumns(), *m_client));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    resize(900, 520);
    new TreeClicks(m_personalTree, [this] { PersonalTreeClick(); });
    new TreeClicks(m_companyTree, [this] { CompanyTreeClick(); });
    connect(m_personalGrid, &QTableView::doubleClicked, this, &TComunicateForm::EditEntryClick);
}

void TComunicateForm::buildMenus()
{
    // The action is a child of its target widget and is also added to it, because
    // ActionsContextMenu builds the menu from the widget's action list. The order of the add calls
    // is therefore the order of the menu.
    auto add = [this](QWidget* target, const QString& text, void (TComunicateForm::*slot)()) {
        auto* action = new QAction(text, target);
        connect(action, &QAction::triggered, this, slot);
        target->addAction(action);
    };
    auto separator = [](QWidget* target) {
        auto* line = new QAction(target);
        line->setSeparator(true);
        target->addAction(line);
    };
    auto exportGrid = [this](TLQDBGrid* grid) {
        auto* action = new QAction(QStringLiteral("保存为Excel文件"), grid);
        // Capturing the raw grid pointer works because the action is the grid's child and goes
        // away with it.
        connect(action, &QAction::triggered, this, [grid] { kestrel::ExportGridToExcel(grid); });
        grid->addAction(action);
    };
    m_personalTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    add(m_personalTree, QStringLiteral("新增类别"), &TComunicateForm::NewGenreClick);
    add(m_personalTree, QStringLiteral("编辑类别"), &TComunicateForm::EditGenreClick);
    add(m_personalTree, QStringLiteral("删除类别"), &TComunicateForm::DeleteGenreClick);
    m_personalGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    add(m_personalGrid, QStringLiteral("新增联系人"), &TComunicateForm::NewEntryClick);
    add(m_personalGrid, QStringLiteral("编辑联系人"), &TComunicateForm::EditEntryClick);
    add(m_personalGrid, QStringLiteral("删除联系人"), &TComunicateForm::DeleteEntryClick);
    separator(m_personalGrid);
    exportGrid(m_personalGrid);
    // The staff directory cannot be edited here, so its menu offers nothing but the export.
    m_companyGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    exportGrid(m_companyGrid);
}

void TComunicateForm::FormShow()
{
    TT_MDIForm::FormShow();
    // The window comes up on the personal tab, the one whose contacts ShowStatus counts.
    m_tabs->setCurrentIndex(0);
    ShowStatus();
}

void TComunicateForm::FillTree(const QString& caption, const QString& nameField, QTreeWidget* tree,
                               DataSet& dataSet)
{
    tree->clear();
    const QStyle* look = style();
    auto* root = new QTreeWidgetItem(tree, {caption});
    root->setIcon(0, look->standardIcon(QStyle::SP_DirHomeIcon));
    // Resolved once here, then used both to read the rows by number and to read the current record
    // below.
    const int column = dataSet.indexOf(nameField);
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        auto* child = new QTreeWidgetItem(root, {dataSet.textAt(row, column)});
        child->setIcon(0, look->standardIcon(QStyle::SP_DirIcon));
    }
    tree->expandAll();
    // An empty data set has no current record to read, so the name stays empty and no node is
    // selected.
    const QString current = dataSet.isEmpty() ? QString() : dataSet.text(column);
    QTreeWidgetItem* selected = nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        // Names may repeat. With rows A, B, B and B current, both B nodes match, but the first one
        // is kept in selected and becomes the current item.
        if (!current.isEmpty() && root->child(i)->text(0) == current) {
            root->child(i)->setSelected(true);
            selected = selected ? selected : root->child(i);
        }
    }
    if (selected)
        tree->setCurrentItem(selected);
    // The handler has to run even when no name matched: it then finds no child node and removes
    // the old filter, so the grid agrees with the rebuilt tree.
    if (tree == m_personalTree)
        PersonalTreeClick();
    else
        CompanyTreeClick();
}

void TComunicateForm::fillPersonalTree()
{
    FillTree(QStringLiteral("个人通讯录"), kGenreName, m_personalTree,
             *m_module->pmx_Comm_LinkMan_Genre);
}

// Limits the contact grid to the category of the current node, or shows all contacts when the
// root, no node or an unknown name is current. Looking the name up with locate also moves the
// category data set to that record, and the delete command then takes the category from there.
void TComunicateForm::PersonalTreeClick()
{
    DataSet& entries = *m_module->pmx_Comm_LinkMan;
    DataSet& genres = *m_module->pmx_Comm_LinkMan_Genre;
    const QTreeWidgetItem* node = m_personalTree->currentItem();
    // Holds back the grid while the filter changes. Both branches must reach enableControls below,
    // so do not return in between.
    entries.disableControls();
    // The root has no parent, which tells it apart from the category nodes.
    if (node && node->parent() && genres.locate(kGenreName, node->text(0))) {
        const QString genre = genres.text(kGenreKey);
        const int column = entries.indexOf(kGenreKey);
        // The key and column are captured by value, as the filter outlives this call and the
        // category data set may move to another record meanwhile.
        entries.setRecordFilter([genre, column](const kestrel::RecordRef& entry) {
            return entry.text(column) == genre;
        });
        entries.setFiltered(true);
    } else {
        entries.setFiltered(false);
        entries.clearRecordFilter();
    }
    entries.enableControls();
    ShowStatus();
}

// Works like PersonalTreeClick, but on m_users and the departments. It leaves the status text
// alone, since that counts personal contacts.
void TComunicateForm::CompanyTreeClick()
{
    DataSet* departments = m_client->baseData()->dataSet(QStringLiteral("pmx_User_Department"));
    const QTreeWidgetItem* node = m_companyTree->currentItem();
    // The lookup may return no data set; the click then shows all staff.
    if (node && node->parent() && departments &&
        departments->locate(kDepartmentName, node->text(0))) {
        const QString department = departments->text(kDepartmentKey);
        const int column = m_users.indexOf(kDepartmentKey);
        m_users.setRecordFilter([department, column](const kestrel::RecordRef& user) {
            return user.text(column) == department;
        });
        m_users.setFiltered(true);
    } else {
        m_users.setFiltered(false);
        m_users.clearRecordFilter();
    }
}

void TComunicateForm::ShowStatus()
{
    const DataSet& entries = *m_module->pmx_Comm_LinkMan;
    // With the contacts closed there is nothing to count, so the status text is cleared.
    showStatusText(entries.isActive() ? AddressBookRules::StatusText(entries.recordCount())
                                      : QString());
}

// Reloads the personal side alone; the department tree and the copied staff records stay as they
// are. Refilling the tree also applies the filter and the status text again.
void TComunicateForm::RefreshData()
{
    m_module->ReloadAddressBook();
    fillPersonalTree();
}

void TComunicateForm::NewGenreClick()
{
    TSet_Comunicate_GenreForm editor(*m_module, this);
    editor.ActionCode = SetFormProtocol::ActionNew;
    editor.setWindowTitle(QStringLiteral("新增联系人类别"));
    editor.exec();
    // Runs whether the dialog was saved or cancelled. The rebuilt tree selects the category that
    // is the current record at that moment.
    fillPersonalTree();
}

void TComunicateForm::EditGenreClick()
{
    const DataSet& genres = *m_module->pmx_Comm_LinkMan_Genre;
    // The menu entry can be chosen with no category present, and then there is no record to edit.
    if (!genres.isActive() || genres.isEmpty())
        return;
    TSet_Comunicate_GenreForm editor(*m_module, this);
    editor.ActionCode = SetFormProtocol::ActionEdit;
    editor.setWindowTitle(QStringLiteral("编辑联系人类别"));
    editor.exec();
    fillPersonalTree();
}

void TComunicateForm::DeleteGenreClick()
{
    const DataSet& genres = *m_module->pmx_Comm_LinkMan_Genre;
    if (!genres.isActive() || genres.isEmpty())
        return;
    // The question shows the name and the deletion uses the key, both read from the current
    // category record.
    if (!ClientDialogs::QuestionDialog(
            AddressBookRules::DeleteGenreQuestion(genres.text(kGenreName))))
        return;
    m_module->DeleteGenre(genres.text(kGenreKey));
    // Drops the deleted node and filters the grid by the category that is now current.
    fillPersonalTree();
}

void TComunicateForm::NewEntryClick()
{
    const DataSet& genres = *m_module->pmx_Comm_LinkMan_Genre;
    // A contact is filed under a category, so the first category has to exist before a contact can
    // be added.
    if (!genres.isActive() || genres.isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("请先新增类别！"));
        return;
    }
    TSet_ComunicateForm editor(*m_module, this);
    editor.ActionCode = SetFormProtocol::ActionNew;
    editor.setWindowTitle(QStringLiteral("新增联系人"));
    editor.exec();
    // The number of contacts may have changed; the tree shows categories and needs no refill.
    ShowStatus();
}

// Serves both the menu entry and a double click in the contact grid.
void TComunicateForm::EditEntryClick()
{
    const DataSet& entries = *m_module->pmx_Comm_LinkMan;
    if (!entries.isActive() || entries.isEmpty())
        return;
    TSet_ComunicateForm editor(*m_module, this);
    editor.ActionCode = SetFormProtocol::ActionEdit;
    editor.setWindowTitle(QStringLiteral("编辑联系人"));
    editor.exec();
}

void TComunicateForm::DeleteEntryClick()
{
    const DataSet& entries = *m_module->pmx_Comm_LinkMan;
    // Without a current contact there is no name to ask about and no key to delete by.
    if (!entries.isActive() || entries.isEmpty())
        return;
    if (!ClientDialogs::QuestionDialog(
            AddressBookRules::DeleteEntryQuestion(entries.text(u"Comm_LinkMan_Name"))))
        return;
    m_module->DeleteEntry(entries.text(u"Comm_LinkMan_ID"));
    // The count is read again after the deletion, so the status text follows it.
    ShowStatus();
}
