/*
 * Edits the name and memo of one ACD group in the group set of the caller's AcdData. FormShow
 * loads the record and fills the editors, SaveData writes them back, posts and saves, and
 * CancelData passes the cancelling on.
 */
#include "Set_ACD_Type.h"

#include "AcdData.h"

#include <ClientDialogs.h>
#include <DataSet.h>

#include <QFormLayout>

namespace {
const QString kName = QStringLiteral("ACD_Type_Name");
const QString kMemo = QStringLiteral("ACD_Type_Memo");
} // namespace

TSet_ACD_TypeForm::TSet_ACD_TypeForm(AcdData& data, QWidget* parent)
    : TT_SetForm(parent), m_data(data)
{
    setObjectName(QStringLiteral("Set_ACD_TypeForm"));
    setWindowTitle(QStringLiteral("ACD组"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    Fields.add(form, kName, data.fieldCaption(kName))->setMinimumWidth(240);
    Fields.add(form, kMemo, data.fieldCaption(kMemo), true);
}

QString TSet_ACD_TypeForm::nameLabel() const
{
    return m_data.fieldCaption(kName);
}

void TSet_ACD_TypeForm::FormShow()
{
    TT_SetForm::FormShow();
    if (m_started)
        return;
    m_started = true;
    // Prepares the record for the action code, so it must run before the editors are loaded from
    // the set.
    m_data.LoadGroup(ActionCode);
    Fields.load(m_data.groups());
}

bool TSet_ACD_TypeForm::CheckData()
{
    const QString problem = m_data.CheckGroup(Fields.text(kName), nameLabel());
    if (problem.isEmpty())
        return true;
    // The message comes first, then the focus goes to the name, and returning false reports the
    // check as failed.
    ClientDialogs::ShowInfo(problem);
    Fields.editor(kName)->setFocus();
    return false;
}

void TSet_ACD_TypeForm::SaveData()
{
    kestrel::DataSet& groups = m_data.groups();
    Fields.store(groups);
    // Replaces the stored name with the trimmed one while the record is not yet posted.
    groups.setValue(kName, Fields.text(kName).trimmed());
    groups.post();
    m_data.SaveGroup();
    Saved = true;
}

void TSet_ACD_TypeForm::CancelData()
{
    m_data.CancelGroup();
}
