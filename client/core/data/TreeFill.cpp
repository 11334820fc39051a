/*
 * Turns flat parent/child rows into a tree widget or item model and works out which rows a branch
 * deletion takes. Both jobs index the rows by parent key and walk them with an explicit stack, so
 * a deep tree does not deepen the call stack. Filling makes a complete plan before it touches the
 * view, and deletion is likewise planned first and applied afterwards. A loop in the parent keys
 * makes plan throw when the walk meets it, while planBranchDeletion just takes each row once.
 */
#include "TreeFill.h"

#include "ClientError.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeWidget>

// The header writes the role as a plain number; this stops the build should it ever differ from
// the Qt value.
static_assert(TreeFill::DirKeyRole == Qt::UserRole + 1);

namespace {

QMultiHash<QString, qsizetype> childrenByParent(const QList<TreeRow>& rows)
{
    QMultiHash<QString, qsizetype> children;
    // QMultiHash hands back the newest insertion first; insert backwards so that
    // values() lists the children in row order.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        children.insert(rows[i].parentId, i);
    }
    return children;
}

// Closed folder normally, open folder when selected.
QIcon folderIcon()
{
    QStyle* style = QApplication::style();
    QIcon icon;
    icon.addPixmap(style->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
    icon.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    return icon;
}

struct Frame
{
    qsizetype node; // index into the plan, -1 for the root
    QString id;
};

} // namespace

QString TreeFill::loopErrorText(const QString& id)
{
    return QStringLiteral("目录的上下级关系出现循环，无法显示：") + id;
}

QList<TreeFill::PlannedNode> TreeFill::plan(const QList<TreeRow>& rows)
{
    const QMultiHash<QString, qsizetype> children = childrenByParent(rows);
    QList<PlannedNode> nodes;
    // Depth first with an explicit stack; each entry knows its chain of ancestors' keys,
    // which is how a loop shows itself.
    struct Pending
    {
        qsizetype row;
        qsizetype parentNode;
        QStringList ancestors;
    };
    QList<Pending> stack;
    const QList<qsizetype> top = children.values(rootKey());
    // The stack returns the last entry first, so rows are pushed in reverse to come out in row
    // order. Only what hangs below a top-level row is reached: two rows that are merely each
    // other's parent are left out without an error.
    for (auto it = top.crbegin(); it != top.crend(); ++it) {
        stack.append({*it, -1, {rootKey()}});
    }
    while (!stack.isEmpty()) {
        Pending pending = stack.takeLast();
        const QString& id = rows[pending.row].id;
        // With A under "-1", B under A and a second row A under B, the second A finds its own key
        // in the chain "-1", A, B and throws. A row keyed "-1" under the root does the same.
        if (pending.ancestors.contains(id)) {
            throw ClientError(loopErrorText(id));
        }
        nodes.append({pending.row, pending.parentNode});
        const qsizetype node = nodes.size() - 1;
        // The key joins the chain after the check and before the children are pushed; each child
        // gets its own copy, so siblings do not appear as each other's ancestors.
        pending.ancestors.append(id);
        const QList<qsizetype> kids = children.values(id);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
            stack.append({*it, node, pending.ancestors});
        }
    }
    return nodes;
}

void TreeFill::FillTreeView(const QList<TreeRow>& rows, QTreeWidget* tree,
                            const QString& rootCaption)
{
    // This must stay ahead of clear(), since a loop throws here and the old content has to survive
    // it.
    const QList<PlannedNode> nodes = plan(rows);
    const QIcon icon = folderIcon();
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList(rootCaption));
    root->setData(0, DirKeyRole, rootKey());
    QList<QTreeWidgetItem*> made;
    made.reserve(nodes.size());
    for (const PlannedNode& node : nodes) {
        // The plan lists a parent before its children, so made already holds the parent's item at
        // that index.
        QTreeWidgetItem* parent = node.parent < 0 ? root : made[node.parent];
        auto* item = new QTreeWidgetItem(parent, QStringList(rows[node.row].caption));
        item->setData(0, DirKeyRole, rows[node.row].id);
        item->setIcon(0, icon);
        made.append(item);
    }
}

void TreeFill::FillTreeView(const QList<TreeRow>& rows, QStandardItemModel* model,
                            const QString& rootCaption)
{
    const QList<PlannedNode> nodes = plan(rows);
    const QIcon icon = folderIcon();
    // Clearing a QStandardItemModel removes its header items too, so header labels have to be set
    // after filling.
    model->clear();
    auto* root = new QStandardItem(rootCaption);
    root->setData(rootKey(), DirKeyRole);
    root->setEditable(false);
    model->appendRow(root);
    QList<QStandardItem*> made;
    made.reserve(nodes.size());
    for (const PlannedNode& node : nodes) {
        QStandardItem* parent = node.parent < 0 ? root : made[node.parent];
        auto* item = new QStandardItem(icon, rows[node.row].caption);
        item->setData(rows[node.row].id, DirKeyRole);
        item->setEditable(false);
        parent->appendRow(item);
        made.append(item);
    }
}

QString TreeFill::dirKey(const QTreeWidgetItem* item)
{
    return item ? item->data(0, DirKeyRole).toString() : QString();
}

QString TreeFill::dirKey(const QStandardItem* item)
{
    return item ? item->data(DirKeyRole).toString() : QString();
}

TreeBranchDeletion TreeFill::planBranchDeletion(const QList<TreeRow>& treeRows,
                                                const QList<TreeItemRow>& itemRows,
                                                const QString& nodeId)
{
    TreeBranchDeletion deletion;
    qsizetype start = -1;
    for (qsizetype i = 0; i < treeRows.size(); ++i) {
        if (treeRows[i].id == nodeId) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        return deletion;
    }
    const QMultiHash<QString, qsizetype> children = childrenByParent(treeRows);
    QSet<qsizetype> taken{start}; // rows already on their way out: a loop ends here
    // This set goes by key where taken goes by row index: two rows with the same key are both
    // visited, but their items are listed once.
    QSet<QString> itemsDone;
    auto takeItems = [&](const QString& id) {
        if (itemsDone.contains(id)) {
            return;
        }
        itemsDone.insert(id);
        for (const TreeItemRow& item : itemRows) {
            if (item.nodeId == id) {
                deletion.itemKeys.append(item.key);
            }
        }
    };
    // Post-order walk: a row is removed after all rows below it.
    struct Visit
    {
        qsizetype row;
        bool expanded;
    };
    takeItems(nodeId);
    QList<Visit> stack;
    const QList<qsizetype> top = children.values(nodeId);
    for (auto it = top.crbegin(); it != top.crend(); ++it) {
        if (!taken.contains(*it)) {
            taken.insert(*it);
            stack.append({*it, false});
        }
    }
    while (!stack.isEmpty()) {
        // The reference dies with removeLast and may dangle after an append, so row is copied out
        // and expanded is set before the stack changes.
        Visit& visit = stack.last();
        const qsizetype row = visit.row;
        // The second sight of a row means everything below it is done. With B and C under A, and D
        // under B, deleting A gives treeIds D, B, C, A.
        if (visit.expanded) {
            stack.removeLast();
            takeItems(treeRows[row].id);
            deletion.treeIds.append(treeRows[row].id);
            continue;
        }
        visit.expanded = true;
        const QList<qsizetype> kids = children.values(treeRows[row].id);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
            if (!taken.contains(*it)) {
                // Marking at the push, not at the visit, keeps a row from being on the stack
                // twice.
                taken.insert(*it);
                stack.append({*it, false});
            }
        }
    }
    deletion.treeIds.append(nodeId);
    return deletion;
}

TreeBranchDeletion TreeFill::DeleteTreeBranch(QList<TreeRow>& treeRows,
                                              QList<TreeItemRow>& itemRows, const QString& nodeId)
{
    const TreeBranchDeletion deletion = planBranchDeletion(treeRows, itemRows, nodeId);
    // The sets serve only the lookups; the order of removal stays in the returned lists.
    const QSet<QString> treeIds(deletion.treeIds.cbegin(), deletion.treeIds.cend());
    const QSet<QString> itemKeys(deletion.itemKeys.cbegin(), deletion.itemKeys.cend());
    // Removal goes by key, so every row that shares a deleted key leaves the list, not just the
    // one the walk visited.
    treeRows.removeIf([&](const TreeRow& row) { return treeIds.contains(row.id); });
    itemRows.removeIf([&](const TreeItemRow& row) { return itemKeys.contains(row.key); });
    return deletion;
}
