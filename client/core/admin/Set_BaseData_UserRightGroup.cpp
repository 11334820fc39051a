/*
 * Edits the name and note of a rights group in plain editors, copying them to and from RightsData.
 * ActionCode has to be set before Prepare, which uses it to choose between loading a group and
 * appending one. SaveData uses the same code to tell RightsData whether the group is new.
 */
#include "Set_BaseData_UserRightGroup.h"

#include "ClientDialogs.h"
#include "RightsData.h"

#include <DataSet.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

TSet_BaseData_UserRightGroupForm::TSet_BaseData_UserRightGroupForm(RightsData& data,
                                                                   QWidget* parent)
    : TT_SetForm(parent), m_data(data)
{
    setObjectName(QStringLiteral("Set_BaseData_UserRightGroupForm"));
    auto* form = new QFormLayout(contentPanel());
    m_name = new QLineEdit(contentPanel());
    m_name->setObjectName(QStringLiteral("Right_Module_Name"));
    m_name->setMaxLength(50);
    m_memo = new QPlainTextEdit(contentPanel());
    m_memo->setObjectName(QStringLiteral("Right_Module_Memo"));
    form->addRow(QStringLiteral("权限组名称："), m_name);
    form->addRow(QStringLiteral("权限组备注:"), m_memo);
    resize(380, 240);
}

bool TSet_BaseData_UserRightGroupForm::Prepare(const QString& groupId)
{
    kestrel::DataSet& modules = m_data.modules();
    if (ActionCode == 1) {
        // Must succeed before the texts are read, as they come from the current row of modules().
        // On failure the editors and m_groupId stay untouched.
        if (!m_data.EditGroup(groupId))
            return false;
        m_groupId = groupId;
        m_name->setText(modules.text(u"Right_Module_Name"));
        m_memo->setPlainText(modules.text(u"Right_Module_Memo"));
    } else {
        // The row exists from here on, so giving up has to go through CancelData.
        m_groupId = m_data.AppendGroup();
    }
    return true;
}

bool TSet_BaseData_UserRightGroupForm::CheckData()
{
    // The key goes along with the name, for a new group too, where it is the one from AppendGroup.
    const QString message = m_data.CheckGroupName(m_name->text(), m_groupId);
    if (!message.isEmpty()) {
        ClientDialogs::MessageDialog(message);
        m_name->setFocus();
        return false;
    }
    return true;
}

void TSet_BaseData_UserRightGroupForm::SaveData()
{
    m_data.SetGroupFields(m_name->text(), m_memo->toPlainText());
    m_data.SaveGroup(ActionCode == 0);
    Saved = true;
}

void TSet_BaseData_UserRightGroupForm::CancelData()
{
    m_data.CancelGroup();
}
