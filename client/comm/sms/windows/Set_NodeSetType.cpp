/*
 * Edits one category row in the data set that NodeSetData shares with the category window. Showing
 * the form puts the row into insert or edit state and copies it into the text boxes; accepted
 * input is copied back, posted and then saved, and cancelling discards the row changes. ActionCode
 * and ParentTypeID must be set before the first show, because that is when they are read.
 */
#include "Set_NodeSetType.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "NodeSetData.h"
#include "NodeSetRules.h"

#include <DataSet.h>

#include <QFormLayout>

TSet_NodeSetTypeForm::TSet_NodeSetTypeForm(NodeSetData& data, QWidget* parent)
    : TT_SetForm(parent), m_data(data)
{
    setObjectName(QStringLiteral("Set_NodeSetTypeForm"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    TDM_ClientForm& client = data.client();
    Fields
        .add(form, QStringLiteral("NodeSet_Type_Name"),
             client.fieldCaption(QStringLiteral("NodeSet_Type_Name")) + QStringLiteral("："))
        ->setMinimumWidth(260);
    Fields.add(form, QStringLiteral("NodeSet_Type_Memo"),
               client.fieldCaption(QStringLiteral("NodeSet_Type_Memo")) + QStringLiteral("："),
               true);
}

void TSet_NodeSetTypeForm::FormShow()
{
    TT_SetForm::FormShow();
    // A second show must not append another row or overwrite what the user has typed.
    if (m_started)
        return;
    m_started = true;
    if (ActionCode == SetFormProtocol::ActionNew)
        m_data.appendType(ParentTypeID);
    else
        m_data.types()->edit();
    // Loaded after the append or edit, so the boxes show the row that will be saved.
    Fields.load(*m_data.types());
}

bool TSet_NodeSetTypeForm::CheckData()
{
    const QString name = Fields.text(QStringLiteral("NodeSet_Type_Name")).trimmed();
    // A blank name skips the duplicate lookup and counts as 0.
    const int duplicates = name.isEmpty() ? 0 : m_data.sameTypeNames(name);
    const QString problem = NodeSetRules::checkCategory(
        name, duplicates, [this](const QString& f) { return m_data.client().fieldCaption(f); });
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TSet_NodeSetTypeForm::SaveData()
{
    kestrel::DataSet* types = m_data.types();
    if (types->state() == kestrel::DataSet::State::Browse)
        types->edit(); // a refused save posted the row before
    Fields.store(*types);
    // Must follow store(), which would otherwise leave the untrimmed name; " A " is saved as "A",
    // the same form CheckData() tested.
    types->setValue(u"NodeSet_Type_Name",
                    Fields.text(QStringLiteral("NodeSet_Type_Name")).trimmed());
    types->post();
    m_data.saveType();
}

void TSet_NodeSetTypeForm::CancelData()
{
    NodeSetData::discard(m_data.types());
}
