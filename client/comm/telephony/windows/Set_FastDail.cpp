/*
 * Finds a user by speed-dial code and dials that user's mobile number. The grid, the filter and
 * the dial button all work on m_users, so the number dialled is that of the list's current row.
 * Each edit of the search box replaces the filter, which is cleared again when the dialog closes
 * or is destroyed.
 */
#include "Set_FastDail.h"

#include "DialRules.h"
#include "TelephonyUsers.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <OpenerBinding.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using kestrel::DataSet;

TSet_FastDailForm::TSet_FastDailForm(TDM_ClientForm& client, QWidget* parent)
    : TT_SetForm(parent), m_users(*TelephonyUsers::users(client).createView(this))
{
    setObjectName(QStringLiteral("Set_FastDailForm"));
    setWindowTitle(QStringLiteral("速拔下单"));
    auto* layout = new QVBoxLayout(contentPanel());
    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(contentPanel());
    m_search->setObjectName(QStringLiteral("SearchEdit"));
    searchRow->addWidget(new QLabel(QStringLiteral("速拔号码"), contentPanel()));
    searchRow->addWidget(m_search, 1);
    m_dial = new QPushButton(QStringLiteral("拔号"), contentPanel());
    // Enter in the number box dials through its own handler, not through a default button.
    m_dial->setAutoDefault(false);
    m_dial->setToolTip(QStringLiteral("拔打电话"));
    searchRow->addWidget(m_dial);
    layout->addLayout(searchRow);
    m_grid = new TLQDBGrid(contentPanel());
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setDataSet(&m_users);
    m_grid->setColumns(
        {{QStringLiteral("User_Sale_Man_Name"), QStringLiteral("姓名"), 80},
         {QStringLiteral("User_Sale_Man_Mobile"), QStringLiteral("手机"), 110},
         {QStringLiteral("User_Sale_Man_MobileCode"), QStringLiteral("速拔号码"), 80},
         {QStringLiteral("User_Sale_Man_PhoneWork"), QStringLiteral("办公电话"), 110},
         {QStringLiteral("User_Sale_Man_PhoneHome"), QStringLiteral("家庭电话"), 110},
         {QStringLiteral("User_Department_Name"), QStringLiteral("部门"), 100}});
    m_grid->setMinimumSize(640, 300);
    layout->addWidget(m_grid);
    OpenerBinding::bind(m_dial, AreaOpeners::dialNumber, [this] { DialClick(); });
    // textEdited reports the user's typing but not setText, so code that fills the box has to call
    // SearchChanged itself.
    connect(m_search, &QLineEdit::textEdited, this, &TSet_FastDailForm::SearchChanged);
    connect(m_search, &QLineEdit::returnPressed, this, &TSet_FastDailForm::DialClick);
    okButton()->hide();
}

TSet_FastDailForm::~TSet_FastDailForm()
{
    // Covers a dialog destroyed without FormClose having run. Child objects are deleted after this
    // body, so they can still be used here.
    TelephonyUsers::clearFilter(m_users);
}

void TSet_FastDailForm::FastDail(TDM_ClientForm& client, QWidget* parent)
{
    TSet_FastDailForm dialog(client, parent);
    dialog.ActionCode = 1;
    dialog.exec();
}

void TSet_FastDailForm::FormShow()
{
    TT_SetForm::FormShow();
    m_search->setFocus();
}

void TSet_FastDailForm::FormClose()
{
    TelephonyUsers::clearFilter(m_users);
}

void TSet_FastDailForm::SearchChanged()
{
    // The old condition goes first, so an emptied box leaves the list unfiltered.
    TelephonyUsers::clearFilter(m_users);
    const QString code = m_search->text();
    if (code.isEmpty())
        return;
    // The code is captured by value because the filter outlives this call. It matches anywhere in
    // the field: "12" keeps 12, 120 and 312.
    m_users.setRecordFilter([code](const kestrel::RecordRef& row) {
        return row.text(u"User_Sale_Man_MobileCode").contains(code);
    });
    m_users.setFiltered(true);
}

void TSet_FastDailForm::DialClick()
{
    // The filter may leave no rows. Empty texts then go to CheckMobile in place of fields read
    // from an empty list, and its answer decides what happens.
    const QString mobile = m_users.isEmpty() ? QString() : m_users.text(u"User_Sale_Man_Mobile");
    const QString problem = DialRules::CheckMobile(
        m_users.isEmpty() ? QString() : m_users.text(u"User_Sale_Man_Name"), mobile);
    if (!problem.isEmpty())
        ClientDialogs::ShowInfo(problem);
    else if (AreaOpeners::dialNumber)
        AreaOpeners::dialNumber(this, mobile);
    // Whether a message was shown or a call was dialled, the next code can be typed at once.
    m_search->setFocus();
}
