/*
 * Edits one ACD extension in the sets held by the caller's AcdData. FormShow loads the record for
 * the action code and binds the group choice to it; CheckData and SaveData then validate, post and
 * save it, and CancelData hands the cancelling to AcdData.
 */
#include "Set_ACD_Detail.h"

#include "AcdData.h"

#include <ClientDialogs.h>
#include <DataSet.h>
#include <LQComboBox.h>

#include <QFormLayout>

namespace {
const QString kPhone = QStringLiteral("ACD_Detail_Phone");
const QString kGroupKey = QStringLiteral("ACD_Type_ID");
const QString kGroupName = QStringLiteral("ACD_Type_Name");
} // namespace

TSet_ACD_DetailForm::TSet_ACD_DetailForm(AcdData& data, QWidget* parent)
    : TT_SetForm(parent), m_data(data)
{
    setObjectName(QStringLiteral("Set_ACD_DetailForm"));
    setWindowTitle(QStringLiteral("ACD分机号"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    Fields.add(form, kPhone, data.fieldCaption(kPhone))->setMinimumWidth(200);
    m_group = new TLQComboBox(contentPanel());
    m_group->setObjectName(QStringLiteral("ACD_Type_ID"));
    form->addRow(data.fieldCaption(kGroupName), m_group);
}

void TSet_ACD_DetailForm::FormShow()
{
    TT_SetForm::FormShow();
    // A second load would replace what the user has typed.
    if (m_started)
        return;
    m_started = true;
    m_data.LoadExtension(ActionCode);
    Fields.load(m_data.extensions());
    // Comes after LoadExtension so that the choice meets the loaded record; it pairs the group key
    // of both sets and shows the group's name.
    m_group->BindLookup(&m_data.extensions(), &m_data.groups(), kGroupKey, kGroupKey, kGroupName);
}

bool TSet_ACD_DetailForm::CheckData()
{
    const QString problem = m_data.CheckExtension(Fields.text(kPhone), m_group->currentText(),
                                                  m_data.fieldCaption(kPhone));
    if (problem.isEmpty())
        return true;
    ClientDialogs::ShowInfo(problem);
    Fields.editor(kPhone)->setFocus();
    return false;
}

void TSet_ACD_DetailForm::SaveData()
{
    kestrel::DataSet& extensions = m_data.extensions();
    Fields.store(extensions);
    // Overwrites the number just stored with its trimmed form, which has to happen before the
    // post.
    extensions.setValue(kPhone, Fields.text(kPhone).trimmed());
    extensions.post();
    m_data.SaveExtension();
    Saved = true;
}

void TSet_ACD_DetailForm::CancelData()
{
    m_data.CancelExtension();
}
