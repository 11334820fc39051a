/*
 * Shows and writes the one company row held by m_data, through line edits built from the list in
 * Fields(). The constructor builds the edits, opens the row and fills them, so the form is
 * complete before it is shown. Loading and saving both loop over m_edits, so a new pair in
 * Fields() is enough to handle another column. SaveData and CancelData leave the final step to
 * m_data.
 */
#include "Set_BaseData_SelfInfo.h"

#include "ClientDialogs.h"
#include "DM_Client.h"

#include <DataSet.h>

#include <QFormLayout>
#include <QLineEdit>

using kestrel::DataSet;

QList<QPair<QString, QString>> TSet_BaseData_SelfInfoForm::Fields()
{
    // Each first text serves as column name, object name and lookup key for edit() and label().
    // Company_Info_Name and Company_Info_Email must stay in the list, because CheckData
    // dereferences their edits.
    return {{QStringLiteral("Company_Info_Name"), QStringLiteral("单位名称")},
            {QStringLiteral("Company_Info_Agent"), QStringLiteral("代理人")},
            {QStringLiteral("Company_Info_Corporation"), QStringLiteral("法人代表")},
            {QStringLiteral("Company_Info_Back_Open"), QStringLiteral("开户银行")},
            {QStringLiteral("Company_Info_Back"), QStringLiteral("银行帐号")},
            {QStringLiteral("Company_Info_TaxNo"), QStringLiteral("税号")},
            {QStringLiteral("Company_Info_Phone"), QStringLiteral("电话")},
            {QStringLiteral("Company_Info_Fax"), QStringLiteral("传真")},
            {QStringLiteral("Company_Info_PostCode"), QStringLiteral("邮编")},
            {QStringLiteral("Company_Info_Email"), QStringLiteral("电子邮件")},
            {QStringLiteral("Company_Info_Address"), QStringLiteral("地址")},
            {QStringLiteral("Company_Info_HomePage"), QStringLiteral("主页")}};
}

TSet_BaseData_SelfInfoForm::TSet_BaseData_SelfInfoForm(TDM_ClientForm* client, QWidget* parent)
    : TT_SetForm(parent), m_data(*client)
{
    setObjectName(QStringLiteral("Set_BaseData_SelfInfoForm"));
    setWindowTitle(QStringLiteral("本单位信息"));
    ActionCode = SetFormProtocol::ActionEdit;
    auto* form = new QFormLayout(contentPanel());
    for (const auto& [field, fallback] : Fields()) {
        const QString custom = client->fieldCaption(field);
        // A caption equal to the field name counts as not set. For example, "Company_Info_Fax" for
        // that field gives 传真, while any other non-empty caption is shown as it is.
        const QString caption = custom.isEmpty() || custom == field ? fallback : custom;
        auto* edit = new QLineEdit(contentPanel());
        edit->setObjectName(field);
        edit->setMinimumWidth(280);
        form->addRow(caption + QStringLiteral("："), edit);
        m_edits.append({field, edit});
        m_labels.append({field, caption});
    }
    // FormCreate: the one row, edited or appended.
    m_data.OpenCompanyInfo();
    const DataSet& info = m_data.companyInfo();
    for (const auto& [field, edit] : m_edits) {
        // A column the data set lacks leaves its edit empty, and SaveData skips the same column.
        if (info.hasField(field))
            edit->setText(info.text(field));
        const int index = info.fieldIndex(field);
        // The column size limits the typing: size 50 allows 50 characters. With size 0 or no such
        // column, the edit keeps its default limit.
        if (index >= 0 && info.field(index).size > 0)
            edit->setMaxLength(info.field(index).size);
    }
    resize(420, 460);
}

// Finds the edit by field name, ignoring case. The result is null for a field not listed in
// Fields().
QLineEdit* TSet_BaseData_SelfInfoForm::edit(const QString& fieldName) const
{
    for (const auto& [field, edit] : m_edits) {
        if (field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return edit;
    }
    return nullptr;
}

QString TSet_BaseData_SelfInfoForm::label(const QString& fieldName) const
{
    for (const auto& [field, caption] : m_labels) {
        if (field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return caption;
    }
    return QString();
}

bool TSet_BaseData_SelfInfoForm::CheckData()
{
    // The caption goes along so that the rules can name the field as the user sees it; an empty
    // answer means the input is accepted.
    const QString message =
        RightsData::CheckCompany(edit(QStringLiteral("Company_Info_Name"))->text(),
                                 edit(QStringLiteral("Company_Info_Email"))->text(),
                                 label(QStringLiteral("Company_Info_Name")));
    if (message.isEmpty())
        return true;
    ClientDialogs::MessageDialog(message);
    return false;
}

void TSet_BaseData_SelfInfoForm::SaveData()
{
    DataSet& info = m_data.companyInfo();
    // A row already open for edit or append is used as it stands; only one in Browse has to be
    // opened first.
    if (info.state() == DataSet::State::Browse)
        info.edit();
    for (const auto& [field, edit] : m_edits) {
        if (!info.hasField(field))
            continue;
        const QString text = edit->text().trimmed();
        // Blank input is stored as null, not as an empty text: "   " becomes null and " 12 "
        // becomes "12".
        if (text.isEmpty())
            info.setNull(field);
        else
            info.setValue(field, text);
    }
    m_data.SaveCompany();
    // Not reached when SaveCompany throws, so Saved then stays false.
    Saved = true;
}

void TSet_BaseData_SelfInfoForm::CancelData()
{
    m_data.CancelCompany();
}
