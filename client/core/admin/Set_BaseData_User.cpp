/*
 * Edits one staff row in the shared data set pmx_User_Sale_Man, with its values held in two ways.
 * The department and function combos and the three date edits are bound to the row itself, while
 * the text edits, the sex and the manager flag wait in their widgets until SaveData. FormShow
 * therefore opens the row for change before it binds anything, and CheckData takes the name from
 * its edit but the two IDs from the row. CancelData unbinds the date edits before it drops the
 * row.
 */
#include "Set_BaseData_User.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "LQComboBox.h"
#include "LQDateEdit.h"
#include "UserRegisterData.h"
#include "UserRules.h"

#include <DataSet.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

using kestrel::DataSet;

namespace {
// This is the name of the data set; the table name passed to CheckExists and SaveUpdates is
// User_Sale_Man.
const QString kUsers = QStringLiteral("pmx_User_Sale_Man");
const QString kKey = QStringLiteral("User_Sale_Man_ID");
const QString kName = QStringLiteral("User_Sale_Man_Name");
const QString kSex = QStringLiteral("User_Sale_Man_Sex");
const QString kManager = QStringLiteral("User_Sale_Man_IfDepartment_Mgr");
} // namespace

TSet_BaseData_UserForm::TSet_BaseData_UserForm(TDM_ClientForm* client, QWidget* parent)
    : TT_SetForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("Set_BaseData_UserForm"));
    auto* columns = new QHBoxLayout(contentPanel());
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left);
    columns->addSpacing(GroupGap);
    columns->addLayout(right);
    const auto label = [client](const QString& field) {
        return client->fieldCaption(field) + QStringLiteral("：");
    };
    // The forms' widgets are children of the content panel.
    auto* panel = contentPanel();

    Fields.add(left, kName, label(kName));
    SexCombo = new QComboBox(panel);
    SexCombo->setObjectName(QStringLiteral("SexCombo"));
    // FormShow and SaveData rely on these two texts: one selects by them, the other stores the one
    // selected.
    SexCombo->addItems({QStringLiteral("男"), QStringLiteral("女")});
    left->addRow(label(kSex), SexCombo);
    DepartmentCombo = new TLQComboBox(panel);
    DepartmentCombo->setObjectName(QStringLiteral("DepartmentCombo"));
    left->addRow(label(QStringLiteral("User_Department_Name")), DepartmentCombo);
    FuncCombo = new TLQComboBox(panel);
    FuncCombo->setObjectName(QStringLiteral("FuncCombo"));
    left->addRow(label(QStringLiteral("User_Func_Name")), FuncCombo);
    const auto dateEdit = [&](QFormLayout* form, const QString& field) {
        auto* edit = new TLQDateEdit(panel);
        edit->setObjectName(field);
        form->addRow(label(field), edit);
        return edit;
    };
    BirthdayEdit = dateEdit(left, QStringLiteral("User_Sale_Man_Birthday"));
    InDateEdit = dateEdit(left, QStringLiteral("User_Sale_Man_InDate"));
    OutDateEdit = dateEdit(left, QStringLiteral("User_Sale_Man_OutDate"));
    Fields.add(left, QStringLiteral("User_Sale_Man_Education"),
               label(QStringLiteral("User_Sale_Man_Education")));
    for (const QString& field :
         {QStringLiteral("User_Sale_Man_PhoneWork"), QStringLiteral("User_Sale_Man_Mobile"),
          QStringLiteral("User_Sale_Man_PhoneHome"), QStringLiteral("User_Sale_Man_Mail"),
          QStringLiteral("User_Sale_Man_ID_card"), QStringLiteral("User_Sale_Man_Address")})
        Fields.add(right, field, label(field))->setMinimumWidth(200);
    for (const QString& field :
         {QStringLiteral("User_Sale_Man_MobileCode"), QStringLiteral("User_Sale_Man_JobCode")}) {
        QWidget* edit = Fields.add(right, field, label(field));
        // Edit and label are collected together, so that hiding the row does not leave a caption
        // standing alone.
        m_telephonyRows << edit << right->labelForField(edit);
    }
    ManagerCheck = new QCheckBox(client->fieldCaption(kManager), panel);
    ManagerCheck->setObjectName(QStringLiteral("ManagerCheck"));
    right->addRow(QString(), ManagerCheck);
}

DataSet* TSet_BaseData_UserForm::users() const
{
    return m_client->baseData()->addDataSet(kUsers);
}

void TSet_BaseData_UserForm::FormShow()
{
    TT_SetForm::FormShow();
    // Placed before the m_started test, so the rows follow TelephonyOn at each show and not just
    // the first.
    for (QWidget* w : m_telephonyRows)
        w->setVisible(m_client->TelephonyOn);
    // Without this a second show would append another row under another key, or load the stored
    // values over the typed ones.
    if (m_started)
        return;
    m_started = true;
    DataSet* set = users();
    const QString caption = UserRegisterData::tableCaption(
        *m_client, QStringLiteral("User_Sale_Man"), QStringLiteral("用户"));
    if (ActionCode == SetFormProtocol::ActionNew) {
        setWindowTitle(QStringLiteral("新建") + caption);
        // Kept in the form, because CheckData passes it to CheckExists and SaveData to
        // SaveNewUser.
        UserID = TDM_ClientForm::NewGuid();
        set->append();
        set->setValue(kKey, UserID);
        // The defaults are written to the row before the widgets are filled, so the code below the
        // branches serves new and existing rows alike.
        set->setValue(kSex, QStringLiteral("男"));
        set->setValue(kManager, 0);
        if (!DefaultDepartmentID.isEmpty())
            set->setValue(u"User_Department_ID", DefaultDepartmentID);
    } else {
        setWindowTitle(QStringLiteral("编辑") + caption);
        UserID = set->text(kKey);
        set->edit();
    }
    Fields.load(*set);
    // Anything but 女, an empty value included, is shown as 男, and SaveData then stores what the
    // combo shows.
    SexCombo->setCurrentText(set->text(kSex) == QStringLiteral("女") ? QStringLiteral("女")
                                                                     : QStringLiteral("男"));
    ManagerCheck->setChecked(set->value(kManager).toInt() != 0);
    DataSet* departments = m_client->baseData()->addDataSet(QStringLiteral("pmx_User_Department"));
    DataSet* funcs = m_client->baseData()->addDataSet(QStringLiteral("pmx_User_Func"));
    // Only the function list is opened here on first need; the department list is bound as it is.
    if (!funcs->isActive())
        m_client->OpenNamedQuery(*funcs, QStringLiteral("pmx_User_Func"));
    // The row already takes changes at this point, so a choice in a combo can go straight to it.
    // CheckData depends on that when it reads both IDs from the data set.
    DepartmentCombo->BindLookup(set, departments, QStringLiteral("User_Department_ID"),
                                QStringLiteral("User_Department_ID"),
                                QStringLiteral("User_Department_Name"));
    FuncCombo->BindLookup(set, funcs, QStringLiteral("User_Func_ID"),
                          QStringLiteral("User_Func_ID"), QStringLiteral("User_Func_Name"));
    // The date edits are given the address of m_access, so it is a member and not a local: it must
    // outlive this method. It is also set to the data set before the first bind.
    m_access = DataSetFieldAccess(set);
    BirthdayEdit->BindField(&m_access, QStringLiteral("User_Sale_Man_Birthday"), true);
    InDateEdit->BindField(&m_access, QStringLiteral("User_Sale_Man_InDate"), true);
    OutDateEdit->BindField(&m_access, QStringLiteral("User_Sale_Man_OutDate"), true);
    Fields.editor(kName)->setFocus();
}

bool TSet_BaseData_UserForm::CheckData()
{
    DataSet* set = users();
    UserRules::UserInput input;
    input.name = Fields.text(kName).trimmed();
    // Both IDs come from the row because the combos are bound to it; the name is still only in its
    // edit.
    input.departmentId = set->text(u"User_Department_ID");
    input.funcId = set->text(u"User_Func_ID");
    input.nameCaption = m_client->fieldCaption(kName);
    input.departmentCaption = m_client->fieldCaption(QStringLiteral("User_Department_Name"));
    input.funcCaption = m_client->fieldCaption(QStringLiteral("User_Func_Name"));
    // The database lookup is handed over as a function, so checkUser decides whether it is run at
    // all. It reads input.name by reference, which is why the name is filled in first.
    const QString problem = UserRules::checkUser(input, [&] {
        return m_client->CheckExists(kKey, UserID, QStringLiteral("User_Sale_Man"), kName,
                                     {input.name});
    });
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TSet_BaseData_UserForm::SaveData()
{
    DataSet* set = users();
    if (set->state() == DataSet::State::Browse)
        set->edit(); // the row a refused save posted, written again
    Fields.store(*set);
    // Has to come after store, so that the trimmed name, the one that was checked, replaces the
    // text as typed.
    set->setValue(kName, Fields.text(kName).trimmed());
    set->setValue(kSex, SexCombo->currentText());
    // Stored as 1 or 0; FormShow ticks the box for any value other than 0.
    set->setValue(kManager, ManagerCheck->isChecked() ? 1 : 0);
    set->post();
    // ActionCode does not change after a refused save, so a new user tried again still goes
    // through SaveNewUser and not through the plain update.
    if (ActionCode == SetFormProtocol::ActionNew)
        UserRegisterData::SaveNewUser(*m_client, *set, UserID);
    else
        m_client->SaveUpdates(QStringLiteral("User_Sale_Man"), kKey, {set});
    // Set only once the save has returned; an exception leaves it false.
    Saved = true;
}

void TSet_BaseData_UserForm::CancelData()
{
    // The date edits let go of the row first, so that they no longer work on it while it is being
    // dropped.
    for (TLQDateEdit* edit : {BirthdayEdit, InDateEdit, OutDateEdit})
        edit->unbind();
    DataSet* set = m_client->baseData()->dataSet(kUsers);
    // Without an open data set there is no row to take back.
    if (!set || !set->isActive())
        return;
    // Two stages: cancel drops what was not posted, and cancelUpdates then takes back a row that
    // was posted but whose save failed.
    set->cancel();
    if (set->hasChanges())
        set->cancelUpdates();
}
