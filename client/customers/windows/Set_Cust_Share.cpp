/*
 * Chooses the users who share one or several customers and saves that choice through the customer
 * module. The two user lists and the moves between them live in TUserDualList, to which most
 * methods here simply pass on. The caller sets CustID or CustIDs before the dialog is shown,
 * because FormShow and SaveData both decide by whether CustIDs is empty.
 */
#include "Set_Cust_Share.h"

#include "DM_CustManage.h"
#include "UserDualList.h"

#include <DataSet.h>

#include <QVBoxLayout>

TSet_Cust_ShareForm::TSet_Cust_ShareForm(TDM_CustManageForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module)
{
    setObjectName(QStringLiteral("Set_Cust_ShareForm"));
    setWindowTitle(QStringLiteral("共享客户"));
    m_lists =
        new TUserDualList(module.client(),
                          {{QStringLiteral("User_Sale_Man_Name"), QStringLiteral("用户"), 90},
                           {QStringLiteral("User_Department_Name"), QStringLiteral("部门"), 90}},
                          contentPanel());
    m_lists->setAvailableCaption(QStringLiteral("用户列表"));
    // Both pointers lead to sets held by the dual list, so they are valid only as long as it is.
    AvailableUsers = &m_lists->available();
    ChosenUsers = &m_lists->chosen();
    auto* layout = new QVBoxLayout(contentPanel());
    layout->addWidget(m_lists);
    resize(560, 420);
}

QComboBox* TSet_Cust_ShareForm::departmentChoice() const
{
    return m_lists->departmentChoice();
}

TLQDBGrid* TSet_Cust_ShareForm::availableGrid() const
{
    return m_lists->availableGrid();
}

TLQDBGrid* TSet_Cust_ShareForm::chosenGrid() const
{
    return m_lists->chosenGrid();
}

void TSet_Cust_ShareForm::FormShow()
{
    TT_SetForm::FormShow();
    ActionCode = 0;
    // The lists must be loaded before chooseUser can move anyone. With several customers no
    // sharers are looked up, as each may have different ones.
    m_lists->load();
    // One customer's dialog starts from those who share it now.
    if (CustIDs.isEmpty())
        for (const QString& userId : m_module.CustomerSharers(CustID))
            m_lists->chooseUser(userId);
}

void TSet_Cust_ShareForm::addSelected()
{
    m_lists->addSelected();
}

void TSet_Cust_ShareForm::addAll()
{
    m_lists->addAll();
}

void TSet_Cust_ShareForm::removeSelected()
{
    m_lists->removeSelected();
}

void TSet_Cust_ShareForm::removeAll()
{
    m_lists->removeAll();
}

QStringList TSet_Cust_ShareForm::chosenUserIds() const
{
    return m_lists->chosenTexts(u"User_Sale_Man_ID");
}

void TSet_Cust_ShareForm::SaveData()
{
    // One customer is passed as a list of one: CustID A with an empty CustIDs gives {A}. If
    // CustIDs holds B and C, those two are saved and CustID is ignored.
    m_module.SaveShares(CustIDs.isEmpty() ? QStringList{CustID} : CustIDs, chosenUserIds());
}
