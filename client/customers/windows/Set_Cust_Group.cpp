/*
 * Offers the tables by which the customer tree can be grouped and stores the chosen one through
 * the module. The constructor lists each table under its caption, keeps the table name in the
 * item's user data and marks the current grouping. SaveData reads that name back, does nothing
 * without a current item, and throws when the module reports failure.
 */
#include "Set_Cust_Group.h"

#include "DM_CustManage.h"

#include <ClientError.h>
#include <CustomCaptions.h>
#include <CustomerRules.h>
#include <DM_Client.h>

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TSet_Cust_GroupForm::TSet_Cust_GroupForm(TDM_CustManageForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module)
{
    setObjectName(QStringLiteral("Set_Cust_GroupForm"));
    setWindowTitle(QStringLiteral("客户分类设置"));
    ActionCode = 0;
    auto* layout = new QVBoxLayout(contentPanel());
    layout->addWidget(new QLabel(QStringLiteral("  客户分类"), contentPanel()));
    m_list = new QListWidget(contentPanel());
    layout->addWidget(m_list, 1);
    const QString current = module.TreeDimension();
    // With no grouping stored, Base_Cust_Rate is the one marked.
    const QString chosen = current.isEmpty() ? QStringLiteral("Base_Cust_Rate") : current;
    for (const QString& table : CustomerRules::dimensionTables()) {
        auto* item = new QListWidgetItem(
            CustomCaptions::caption(module.client().CustomTableName(), table, table), m_list);
        item->setData(Qt::UserRole, table);
        if (table == chosen)
            m_list->setCurrentItem(item);
    }
    resize(280, 400);
}

void TSet_Cust_GroupForm::SaveData()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    if (!m_module.SaveTreeDimension(item->data(Qt::UserRole).toString()))
        throw ClientError(QStringLiteral("客户分类设置没有保存"));
}
