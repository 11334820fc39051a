#pragma once

#include <T_Set.h>

#include <QStringList>

#include <functional>

class MailBox;
class QTreeWidget;
class QTreeWidgetItem;

// "邮箱": picks the folder of any of the user's accounts that the given mails move to.
class TMailMoveForm : public TT_SetForm
{
    Q_OBJECT

public:
    // tree: filled by the caller (accounts with their plain folder names).
    TMailMoveForm(MailBox& box, const QStringList& mailIds, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    // The account of a node of the tree (its parent's for a folder).
    std::function<QString(const QTreeWidgetItem* node)> accountOfNode;

    bool CheckData() override;
    void SaveData() override;

private:
    MailBox& m_box;
    QStringList m_mailIds;
    QTreeWidget* m_tree;
};
