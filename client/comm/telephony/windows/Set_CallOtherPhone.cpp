/*
 * Sends transfer requests for the client's own extension to a number that is typed or taken from a
 * user list. The list is a view of the telephony users, narrowed by the department box, and a
 * double click copies a user's office number into the number box. The OK button runs CheckData
 * and, if that passes, SaveData, without closing the dialog. The department filter is cleared at
 * the first show, on closing and in the destructor.
 */
#include "Set_CallOtherPhone.h"

#include "DialRules.h"
#include "TelephonyUsers.h"

#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <TelephonyDatagram.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tel = kestrel::telephony;
using kestrel::DataSet;

namespace {
const QString kAll = QStringLiteral("[全部]");
const QString kDepartment = QStringLiteral("User_Department_Name");
} // namespace

TSet_CallOtherPhoneForm::TSet_CallOtherPhoneForm(TDM_ClientForm& client, QWidget* parent)
    : TT_SetForm(parent), m_client(client), m_users(*TelephonyUsers::users(client).createView(this))
{
    setObjectName(QStringLiteral("Set_CallOtherPhoneForm"));
    setWindowTitle(QStringLiteral("呼叫转移"));
    auto* layout = new QVBoxLayout(contentPanel());
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(LabelGap);
    m_department = new QComboBox(contentPanel());
    m_department->setObjectName(kDepartment);
    form->addRow(client.fieldCaption(kDepartment), m_department);
    layout->addLayout(form);
    m_grid = new TLQDBGrid(contentPanel());
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setDataSet(&m_users);
    m_grid->setColumns(
        {{QStringLiteral("User_Sale_Man_Name"), QStringLiteral("姓名"), 100},
         {QStringLiteral("User_Sale_Man_PhoneWork"), QStringLiteral("办公电话"), 140}});
    m_grid->setMinimumSize(280, 260);
    layout->addWidget(m_grid);
    auto* numberRow = new QFormLayout;
    numberRow->setHorizontalSpacing(LabelGap);
    m_number = new QLineEdit(contentPanel());
    m_number->setObjectName(QStringLiteral("PhoneNumber"));
    numberRow->addRow(QStringLiteral("转移号码"), m_number);
    layout->addLayout(numberRow);
    okButton()->setText(QStringLiteral("呼叫转移"));
    // The transfer keeps the dialog open, so OK does not take the editor's close path.
    disconnect(okButton(), &QPushButton::clicked, this, nullptr);
    connect(okButton(), &QPushButton::clicked, this, &TSet_CallOtherPhoneForm::TransferClick);
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            &TSet_CallOtherPhoneForm::UserDoubleClick);
}

// The view is a child of this form, and Qt deletes children after this body has run, so m_users
// can still be used here.
TSet_CallOtherPhoneForm::~TSet_CallOtherPhoneForm()
{
    TelephonyUsers::clearFilter(m_users);
}

void TSet_CallOtherPhoneForm::CallOtherPhone(TDM_ClientForm& client, QWidget* parent)
{
    TSet_CallOtherPhoneForm dialog(client, parent);
    dialog.ActionCode = 0;
    dialog.exec();
}

void TSet_CallOtherPhoneForm::FormShow()
{
    TT_SetForm::FormShow();
    if (m_started)
        return;
    m_started = true;
    // Holds until the end of the function, so neither filling the box nor selecting the last entry
    // sets off a filter.
    const QSignalBlocker quiet(m_department);
    m_department->clear();
    DataSet& departments = TelephonyUsers::departments(m_client);
    // The walk moves the department set's current row and leaves it at the end.
    for (departments.first(); !departments.eof(); departments.next())
        m_department->addItem(departments.text(kDepartment));
    // "All" goes last here and is selected by its position: with three departments it has index 3.
    m_department->addItem(kAll);
    m_department->setCurrentIndex(m_department->count() - 1);
    connect(m_department, &QComboBox::currentTextChanged, this,
            &TSet_CallOtherPhoneForm::DepartmentChanged, Qt::UniqueConnection);
    // Matches the preselected "all" entry, whose selection ran no handler.
    TelephonyUsers::clearFilter(m_users);
}

void TSet_CallOtherPhoneForm::FormClose()
{
    TelephonyUsers::clearFilter(m_users);
}

void TSet_CallOtherPhoneForm::DepartmentChanged()
{
    // The "all" entry is passed on as text like any department name; telling them apart is left to
    // filterDepartment.
    TelephonyUsers::filterDepartment(m_users, m_department->currentText());
}

void TSet_CallOtherPhoneForm::UserDoubleClick()
{
    // With no user in the filtered list there is no current row to read, and a number already
    // typed is kept.
    if (!m_users.isEmpty())
        m_number->setText(m_users.text(u"User_Sale_Man_PhoneWork"));
}

bool TSet_CallOtherPhoneForm::CheckData()
{
    const QString problem = DialRules::CheckTransferNumber(m_number->text());
    if (problem.isEmpty())
        return true;
    ClientDialogs::ShowInfo(problem);
    return false;
}

// Changes no data set: the number goes out exactly as it stands in the box, with the own extension
// beside it. It makes no check itself, so CheckData has to come first, as in TransferClick.
void TSet_CallOtherPhoneForm::SaveData()
{
    tel::TelCallRecord record;
    record.phone = m_number->text();
    record.extension = m_client.OwnExtension;
    m_client.SendTelephonyDatagram(tel::callDatagram(tel::TransferRequest, record));
}

void TSet_CallOtherPhoneForm::TransferClick()
{
    if (CheckData())
        SaveData();
}
