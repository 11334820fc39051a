/*
 * Lets the user pick a target folder in a tree and moves a fixed list of mails there. CheckData
 * accepts the choice, then SaveData resolves the account through accountOfNode and hands the move
 * to MailBox.
 */
#include "MailMove.h"

#include "MailBox.h"
#include "MailRules.h"

#include <ClientDialogs.h>
#include <ClientError.h>

#include <QTreeWidget>
#include <QVBoxLayout>

TMailMoveForm::TMailMoveForm(MailBox& box, const QStringList& mailIds, QWidget* parent)
    : TT_SetForm(parent), m_box(box), m_mailIds(mailIds), m_tree(new QTreeWidget(contentPanel()))
{
    setObjectName(QStringLiteral("MailMoveForm"));
    setWindowTitle(QStringLiteral("邮箱"));
    ActionCode = 1;
    m_tree->setHeaderHidden(true);
    auto* layout = new QVBoxLayout(contentPanel());
    layout->addWidget(m_tree);
    resize(280, 360);
}

bool TMailMoveForm::CheckData()
{
    // Account nodes have no parent, so they are refused even when a caption equals a folder name.
    const QTreeWidgetItem* node = m_tree->currentItem();
    if (node && node->parent() && MailRules::folderOfName(node->text(0)) != MailRules::NoFolder)
        return true;
    ClientDialogs::MessageDialog(QStringLiteral("请先选择邮箱！"));
    return false;
}

void TMailMoveForm::SaveData()
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    const QString accountId = accountOfNode ? accountOfNode(node) : QString();
    if (accountId.isEmpty() || m_mailIds.isEmpty())
        return;
    // The dialog's own error report shows the reason, once.
    const QString error = m_box.move(m_mailIds, accountId, MailRules::folderOfName(node->text(0)));
    // An empty string from move means success; other text leaves as the exception's message.
    if (!error.isEmpty())
        throw ClientError(error);
}
