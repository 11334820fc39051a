#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QStandardItem;
class QStandardItemModel;
class QTreeWidget;
class QTreeWidgetItem;

// One row of a parent/child table (a classification or folder tree): its key, the key of
// its parent ("-1" for a top-level row) and its caption.
struct TreeRow
{
    QString id;
    QString parentId;
    QString caption;
};

// One row of the table whose rows hang in the tree (customers in a class, documents in a
// folder): its own key and the key of its tree node.
struct TreeItemRow
{
    QString key;
    QString nodeId;
};

// What DeleteTreeBranch removed, in the order it removed it; the caller applies the tree
// table's deletions alone when no item was removed, else both tables in one update.
struct TreeBranchDeletion
{
    QStringList treeIds;
    QStringList itemKeys;

    bool itemsChanged() const { return !itemKeys.isEmpty(); }
};

class TreeFill
{
public:
    // The record key a node carries; the root's is RootKey.
    static constexpr int DirKeyRole = 0x0100 + 1; // Qt::UserRole + 1
    static QString rootKey() { return QStringLiteral("-1"); }

    // A node to create: the row it shows and the node it hangs under (-1: the root), in
    // the order that puts every parent before its children and siblings in row order.
    struct PlannedNode
    {
        qsizetype row = 0;
        qsizetype parent = -1;
    };
    // Rows whose parent is missing are left out. A row that would become its own ancestor
    // (a loop through the parent keys) is refused with a ClientError.
    static QList<PlannedNode> plan(const QList<TreeRow>& rows);

    // Empties the tree and fills it: a root captioned rootCaption, below it the rows in
    // their parent/child order. Throws ClientError, leaving the tree untouched, on a loop.
    static void FillTreeView(const QList<TreeRow>& rows, QTreeWidget* tree,
                             const QString& rootCaption);
    static void FillTreeView(const QList<TreeRow>& rows, QStandardItemModel* model,
                             const QString& rootCaption);

    static QString dirKey(const QTreeWidgetItem* item);
    static QString dirKey(const QStandardItem* item);

    // Which rows deleting the node nodeId takes with it: the node's items, then depth
    // first every child's descendants, items and the child, and last the node itself.
    // Nothing when no tree row has that key. Every row is taken at most once.
    static TreeBranchDeletion planBranchDeletion(const QList<TreeRow>& treeRows,
                                                 const QList<TreeItemRow>& itemRows,
                                                 const QString& nodeId);
    // Removes the branch's rows from both lists and reports them.
    static TreeBranchDeletion DeleteTreeBranch(QList<TreeRow>& treeRows,
                                               QList<TreeItemRow>& itemRows, const QString& nodeId);

    static QString loopErrorText(const QString& id);
};
