/*
 * Shows the announcement board: a tree of users by department, the list of announcements and a
 * form to publish one. Publishing and deleting go through m_book, whose set the grid displays
 * directly. The tree is built from m_book.UserTree(), then MarkOnlineUsers() sets the leaf icons
 * from the tools module's online list and rebuilds the tree when that list names an unknown user.
 * m_rebuilding keeps these two methods from calling each other without end. After viewing,
 * publishing or deleting, ShowStatus() brings the count up to date.
 */
#include "ToolsAccounce.h"

#include "AfficheRules.h"
#include "ToolsAccounceMsg.h"

#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DM_Tools.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <LQDBGrid.h>

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

using kestrel::DataSet;
using namespace AfficheRules;

namespace {

// Kept apart from Qt::UserRole, under which MarkOnlineUsers() stores the online state of the same
// leaf.
constexpr int kUserKeyRole = Qt::UserRole + 1;

// A small figure: head and shoulders in the colour of the user's state.
QPixmap figure(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(5, 1, 6, 6));
    painter.drawRoundedRect(QRectF(2.5, 8, 11, 7), 3, 3);
    return pixmap;
}

// The tree's images: the folder for the root and departments, a figure for a user, and
// a blue one for any selected user.
QIcon treeIcon(TreeImage image, const QStyle* style)
{
    if (image == ImageFolder)
        return style->standardIcon(QStyle::SP_DirIcon);
    QIcon icon(figure(image == ImageOnline ? QColor(40, 170, 60) : QColor(150, 150, 150)));
    icon.addPixmap(figure(QColor(50, 110, 220)), QIcon::Selected);
    return icon;
}

} // namespace

// client must not be null, since it is dereferenced for m_book before the body runs.
TToolsAccounceForm::TToolsAccounceForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client), m_book(*client)
{
    // The core finds the board by this name.
    setObjectName(QStringLiteral("ToolsAccounceForm"));
    setWindowTitle(QStringLiteral("公告栏"));
    // Must come before the panes and the tree: buildListPane() hands the book's set to the grid
    // and BuildUserTree() reads its users.
    m_book.Open();

    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(buildListPane());
    right->addWidget(buildPublishPane());
    right->setChildrenCollapsible(false);
    right->setSizes({260, 240});
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(buildUserPane());
    splitter->addWidget(right);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, 0); // the users keep their width; the announcements take the rest
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 620});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(860, 540);

    BuildUserTree();
    m_publish->setEnabled(m_book.MayPublish());
    // Without the tools module the window is still built, but no online changes arrive and
    // MarkOnlineUsers() works with an empty list.
    if (auto* tools = qobject_cast<TDM_ToolsForm*>(client->module(QStringLiteral("DM_ToolsForm"))))
        connect(tools, &TDM_ToolsForm::onlineUsersChanged, this, [this] { MarkOnlineUsers(); });
    // A pushed announcement reloads the sets; the count follows.
    connect(client, &TDM_ClientForm::announcementArrived, this, [this] { ShowStatus(); });
}

QWidget* TToolsAccounceForm::buildUserPane()
{
    auto* box = new QGroupBox(QStringLiteral("在线用户列表"));
    m_tree = new QTreeWidget(box);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_tree);
    return box;
}

QWidget* TToolsAccounceForm::buildListPane()
{
    auto* box = new QGroupBox(QStringLiteral("公告列表"));
    m_grid = new TLQDBGrid(box);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataSet(&m_book.affiches());
    m_grid->setColumns({{QStringLiteral("User_Sale_Man_Name"), QStringLiteral("发布者"), 80},
                        {QStringLiteral("Affiche_Title"), QStringLiteral("标题"), 200},
                        {QStringLiteral("Affiche_Time"), QStringLiteral("发布时间"), 150},
                        {QStringLiteral("Affiche_ReaderList"), QStringLiteral("阅读人列表"), 220}});
    m_menu = new QMenu(this);
    m_view = m_menu->addAction(QStringLiteral("查看"), this, &TToolsAccounceForm::ViewClick);
    m_delete = m_menu->addAction(QStringLiteral("删除"), this, &TToolsAccounceForm::DeleteClick);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The rights are worked out at each opening, because the list may have become empty or
        // filled since the last one. The position comes in viewport coordinates, hence the mapping
        // through viewport().
        UpdateMenuRights();
        m_menu->exec(m_grid->viewport()->mapToGlobal(at));
    });
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_grid);
    return box;
}

QWidget* TToolsAccounceForm::buildPublishPane()
{
    auto* box = new QGroupBox(QStringLiteral("发布公告"));
    m_title = new QLineEdit(box);
    m_content = new QPlainTextEdit(box);
    m_toChosen = new QRadioButton(QStringLiteral("发送给被选用户"), box);
    m_toAll = new QRadioButton(QStringLiteral("发送给所有用户"), box);
    m_toChosen->setChecked(true);
    auto* options = new QButtonGroup(box);
    options->addButton(m_toChosen);
    options->addButton(m_toAll);
    m_publish = new QPushButton(QStringLiteral("发布公告"), box);
    connect(m_publish, &QPushButton::clicked, this, &TToolsAccounceForm::PublishClick);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("公告标题"), box));
    titleRow->addWidget(m_title, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_toChosen);
    bottom->addWidget(m_toAll);
    bottom->addStretch(1);
    bottom->addWidget(m_publish);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(titleRow);
    layout->addWidget(new QLabel(QStringLiteral("在下面输入公告的内容："), box));
    layout->addWidget(m_content, 1);
    layout->addLayout(bottom);
    return box;
}

void TToolsAccounceForm::BuildUserTree()
{
    // Deletes every item, so a selection made by the user is lost on a rebuild.
    m_tree->clear();
    const QIcon folder = treeIcon(ImageFolder, style());
    // The fixed shape of root, departments and users matters: forEachUserLeaf() takes the first
    // top-level item as the root and each of its grandchildren as a user.
    auto* root = new QTreeWidgetItem(m_tree, {QStringLiteral("用户列表")});
    root->setIcon(0, folder);
    for (const BoardDepartment& department : m_book.UserTree()) {
        auto* node = new QTreeWidgetItem(root, {department.name});
        node->setIcon(0, folder);
        for (const BoardUser& user : department.users) {
            auto* leaf = new QTreeWidgetItem(node, {user.name});
            leaf->setData(0, kUserKeyRole, user.id);
        }
    }
    m_tree->expandAll();
    fitUserPane();
    MarkOnlineUsers();
}

void TToolsAccounceForm::fitUserPane()
{
    // The pane is as wide as the longest name needs at its depth, so that no name is cut.
    auto* box = m_tree->parentWidget();
    int margins = 0;
    if (const QLayout* layout = box->layout()) {
        const QMargins m = layout->contentsMargins();
        margins = m.left() + m.right();
    }
    int widest = 0;
    for (QTreeWidgetItem* item :
         m_tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive)) {
        // A user has two ancestors, so depth becomes 3, and with an indentation of 20 pixels 60
        // are counted for the branches before the name.
        int depth = 1; // the root's own branch
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
            ++depth;
        widest = qMax(widest, depth * m_tree->indentation() + m_tree->iconSize().width() + 8 +
                                  m_tree->fontMetrics().horizontalAdvance(item->text(0)));
    }
    // Room for the frame on both sides, a vertical scroll bar and the layout's margins is added:
    // 150 + 2 * 1 + 16 + 18 + 4 gives 190. The limit of 320 below keeps one very long name from
    // claiming more of the window.
    const int needed = widest + 2 * m_tree->frameWidth() +
                       m_tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margins + 4;
    box->setMinimumWidth(qMin(needed, 320));
}

void TToolsAccounceForm::forEachUserLeaf(const std::function<void(QTreeWidgetItem*)>& visit) const
{
    // A tree without a root visits nothing. visit gets each leaf while the loop still walks the
    // tree, so it may change an item but must not remove any.
    const QTreeWidgetItem* root = m_tree->topLevelItem(0);
    if (!root)
        return;
    for (int d = 0; d < root->childCount(); ++d) {
        QTreeWidgetItem* department = root->child(d);
        for (int u = 0; u < department->childCount(); ++u)
            visit(department->child(u));
    }
}

bool TToolsAccounceForm::onlineUserMissing(const QStringList& online) const
{
    // The current user counts as known even without a leaf, so his own id can't cause a rebuild.
    // With himself as 7 and leaves 3 and 5, online 3 and 7 gives false, while 3 and 9 gives true.
    QStringList known{m_client->CurrentUserID};
    forEachUserLeaf(
        [&](QTreeWidgetItem* leaf) { known << leaf->data(0, kUserKeyRole).toString(); });
    for (const QString& user : online) {
        if (!user.isEmpty() && !known.contains(user))
            return true;
    }
    return false;
}

void TToolsAccounceForm::MarkOnlineUsers()
{
    auto* tools = qobject_cast<TDM_ToolsForm*>(m_client->module(QStringLiteral("DM_ToolsForm")));
    const QStringList online = tools ? tools->OnlineUsers : QStringList();
    // BuildUserTree() ends by calling this method again. The flag makes that inner call go
    // straight to the icons; otherwise a user still missing after the reload would start rebuild
    // after rebuild.
    if (!m_rebuilding && onlineUserMissing(online)) {
        // Someone registered today came online: the tree learns of him first.
        m_rebuilding = true;
        KestrelApplication::guard([this] { m_book.ReloadUsers(); });
        BuildUserTree();
        m_rebuilding = false;
        return;
    }
    const QIcon icons[] = {treeIcon(ImageOffline, style()), treeIcon(ImageOnline, style())};
    forEachUserLeaf([&](QTreeWidgetItem* leaf) {
        const TreeImage image = UserImage(leaf->data(0, kUserKeyRole).toString(), online);
        leaf->setIcon(0, icons[image == ImageOnline ? 1 : 0]);
        // The state is stored beside the icon, so it can be read back from the leaf as a number.
        leaf->setData(0, Qt::UserRole, int(image));
    });
}

QList<BoardUser> TToolsAccounceForm::TreeUsers(bool selectedOnly) const
{
    QList<BoardUser> users;
    // Only leaves are looked at: a selected department adds none of its users unless they are
    // selected too.
    forEachUserLeaf([&](QTreeWidgetItem* leaf) {
        if (!selectedOnly || leaf->isSelected())
            users.append(BoardUser{leaf->data(0, kUserKeyRole).toString(), leaf->text(0),
                                   leaf->parent()->text(0)});
    });
    return users;
}

void TToolsAccounceForm::PublishClick()
{
    if (!m_publish->isEnabled())
        return;
    QString content = m_content->toPlainText();
    // Qt separates the lines with a bare line feed; the book gets CR LF, and the message window
    // turns it back for display.
    content.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QString refusal;
    // A failed publication returns early, so title and content stay for another try. An empty
    // refusal shows no message here.
    if (!m_book.Publish(m_title->text(), content, TreeUsers(!m_toAll->isChecked()), &refusal)) {
        if (!refusal.isEmpty())
            ClientDialogs::MessageDialog(refusal);
        return;
    }
    m_title->clear();
    m_content->clear();
    ShowStatus();
}

void TToolsAccounceForm::ViewClick()
{
    const DataSet& list = m_book.affiches();
    if (!list.isActive() || list.isEmpty())
        return;
    TToolsAccounceMsgForm::ShowAffiche(*m_client, list.text(u"Affiche_ID"));
    ShowStatus();
}

void TToolsAccounceForm::DeleteClick()
{
    const DataSet& list = m_book.affiches();
    // Checked here as well as in UpdateMenuRights(), because this method is public and can be
    // called without the menu.
    if (!list.isActive() || list.isEmpty() || !m_book.MayPublish())
        return;
    if (!ClientDialogs::QuestionDialog(DeleteQuestion(list.text(u"Affiche_Title"))))
        return;
    m_book.DeleteCurrent();
    ShowStatus();
}

void TToolsAccounceForm::UpdateMenuRights()
{
    const DataSet& list = m_book.affiches();
    const bool rows = list.isActive() && !list.isEmpty();
    m_view->setEnabled(rows);
    m_delete->setEnabled(rows && m_book.MayPublish());
}

void TToolsAccounceForm::ShowStatus()
{
    const DataSet& list = m_book.affiches();
    // An active set without rows still gets a status text, made for a count of 0; an inactive one
    // clears the status.
    if (list.isActive())
        showStatusText(StatusText(list.recordCount()));
    else
        ClearStatus();
}

void TToolsAccounceForm::RefreshData()
{
    m_book.ReloadUsers();
    // The users have just been reloaded, so the flag stops MarkOnlineUsers() from reloading them
    // again for someone still unknown.
    m_rebuilding = true;
    BuildUserTree();
    m_rebuilding = false;
    m_book.Reopen();
    m_grid->setDataSet(&m_book.affiches());
    ShowStatus();
}

void TToolsAccounceForm::FormShow()
{
    TT_MDIForm::FormShow();
    ShowStatus();
}
