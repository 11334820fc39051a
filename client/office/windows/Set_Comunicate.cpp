/*
 * Edits one address-book entry that the module keeps as the current record of its data set. The
 * opener sets ActionCode before showing the dialog, and the first FormShow passes it to LoadEntry
 * and fills the controls. Plain texts travel through Fields in both directions, the birthday and
 * category controls are bound to the record, and the sex box is copied by hand. SaveData writes
 * the record and posts it before SaveEntry.
 */
#include "Set_Comunicate.h"

#include "DM_MyOffice.h"
#include "OfficeSave.h"

#include <ClientDialogs.h>
#include <DataSet.h>
#include <LQComboBox.h>
#include <LQDateEdit.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>

namespace {
const QString kName = QStringLiteral("Comm_LinkMan_Name");
const QString kMail = QStringLiteral("Comm_LinkMan_Mail");
const QString kSex = QStringLiteral("Comm_LinkMan_Sex");
} // namespace

TSet_ComunicateForm::TSet_ComunicateForm(TDM_MyOfficeForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module)
{
    setObjectName(QStringLiteral("Set_ComunicateForm"));
    auto* columns = new QHBoxLayout(contentPanel());
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    left->setHorizontalSpacing(LabelGap);
    right->setHorizontalSpacing(LabelGap);
    columns->addLayout(left);
    columns->addSpacing(GroupGap);
    columns->addLayout(right);
    Fields.add(left, kName, QStringLiteral("姓名："));
    Fields.add(left, QStringLiteral("Comm_LinkMan_Phone"), QStringLiteral("电话："));
    Fields.add(left, kMail, QStringLiteral("电子邮件："));
    m_birthday = new TLQDateEdit(contentPanel());
    left->addRow(QStringLiteral("出生日期："), m_birthday);
    Fields.add(left, QStringLiteral("Comm_LinkMan_Address"), QStringLiteral("地址："));
    m_sex = new QComboBox(contentPanel());
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    right->addRow(QStringLiteral("性别："), m_sex);
    Fields.add(right, QStringLiteral("Comm_LinkMan_Mobile"), QStringLiteral("手机："));
    Fields.add(right, QStringLiteral("Comm_LinkMan_MSN"), QStringLiteral("MSN号码："));
    Fields.add(right, QStringLiteral("Comm_LinkMan_OICQ"), QStringLiteral("QQ号码："));
    Fields.add(right, QStringLiteral("Comm_LinkMan_ICQ"), QStringLiteral("ICQ号码："));
    m_genre = new TLQComboBox(contentPanel());
    right->addRow(QStringLiteral("所属分类："), m_genre);
    Fields.add(left, QStringLiteral("Comm_LinkMan_Memo"), QStringLiteral("备注："), true);
}

TSet_ComunicateForm::~TSet_ComunicateForm()
{
    // m_binding is destroyed before the base class deletes the date edit, so the two must be
    // separated here.
    m_birthday->unbind();
}

void TSet_ComunicateForm::FormShow()
{
    TT_SetForm::FormShow();
    // Loads only on the first show, so showing the dialog again keeps the user's changes.
    if (m_started)
        return;
    m_started = true;
    kestrel::DataSet& entries = *m_module.pmx_Comm_LinkMan;
    m_module.LoadEntry(ActionCode, m_module.pmx_Comm_LinkMan_Genre->text(u"Comm_LinkMan_Genre_ID"));
    Fields.load(entries);
    // An empty or unknown value gives -1 from findText, which becomes 0, the first choice.
    // SaveData will then store that choice.
    m_sex->setCurrentIndex(qMax(0, m_sex->findText(entries.text(kSex))));
    m_binding = std::make_unique<DataSetFieldAccess>(&entries);
    m_birthday->BindField(m_binding.get(), QStringLiteral("Comm_LinkMan_Birthday"), true);
    m_genre->BindLookup(
        &entries, m_module.pmx_Comm_LinkMan_Genre, QStringLiteral("Comm_LinkMan_Genre_ID"),
        QStringLiteral("Comm_LinkMan_Genre_ID"), QStringLiteral("Comm_LinkMan_Genre_Name"));
}

bool TSet_ComunicateForm::CheckData()
{
    const QString problem = m_module.CheckEntry(Fields.text(kName), Fields.text(kMail));
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    // The field to focus is told from the message wording: one that contains this word leads to
    // the mail editor, any other to the name. Rewording the module's messages can therefore move
    // the focus.
    Fields.editor(problem.contains(QStringLiteral("电子邮件")) ? kMail : kName)->setFocus();
    return false;
}

void TSet_ComunicateForm::SaveData()
{
    kestrel::DataSet& entries = *m_module.pmx_Comm_LinkMan;
    OfficeSave::editAgain(entries);
    Fields.store(entries);
    // Must follow store(), which writes the name as typed: " Li " is stored first and then
    // replaced by "Li".
    entries.setValue(kName, Fields.text(kName).trimmed());
    entries.setValue(kSex, m_sex->currentText());
    entries.post();
    Saved = m_module.SaveEntry();
}

void TSet_ComunicateForm::CancelData()
{
    m_birthday->unbind();
    m_module.CancelEntry();
}
