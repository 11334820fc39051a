/*
 * Lets the user find contact persons by condition rows and a birthday range, shows them in a grid,
 * and edits, deletes or sends text messages to them from the grid's menu. The constructor builds
 * the panels and the menu, then opens the list once without conditions. A later query counts the
 * matching rows first, and that count helps decide whether the list is opened again. Grid, menu
 * and status text work on one data set, Contacts(), so a query or a deletion ends with a new
 * status text, and the menu rights are worked out again before the menu opens.
 */
#include "CustBandMan.h"

#include "ConditionPanels.h"
#include "ConditionRows.h"
#include "CustomerEditors.h"
#include "CustomerTabMenu.h"

#include <ClientDialogs.h>
#include <CustQueryRules.h>
#include <CustomCaptions.h>
#include <DM_Client.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <LQDBGrid.h>
#include <PeriodChoice.h>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace R = CustQueryRules;

namespace {

const QString kList = QStringLiteral("wkt_Cust_Bond_Man_Manage");
const QString kCount = QStringLiteral("wkt_Cust_Bond_Man_ManageCount");
// The value lists passed with these names must keep this order: the user's ID, then the module ID.
// Count and list share them, so both queries run under the same rights.
const QString kParams = QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID");

// The birthday range's own periods, in drop-down order.
QStringList birthdayPeriods()
{
    // The texts come from PeriodChoice::nameOf because FormShow() selects and GetData() compares
    // by that same name. A literal here could keep the "All" entry from being recognised.
    return {PeriodChoice::nameOf(PeriodKind::All), PeriodChoice::nameOf(PeriodKind::Today),
            PeriodChoice::nameOf(PeriodKind::ThisWeek), PeriodChoice::nameOf(PeriodKind::ThisMonth),
            PeriodChoice::nameOf(PeriodKind::Custom)};
}

} // namespace

TCustBandManForm::TCustBandManForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_client(client),
      m_module(client->findAreaModule<TDM_CustManageForm>(QStringLiteral("DM_CustManageForm")))
{
    setObjectName(QStringLiteral("CustBandManForm"));
    setWindowTitle(QStringLiteral("联系人管理"));
    // The view must exist before buildPanels() and buildMenu(): the grid is bound to it, and the
    // menu handlers reach it through Contacts().
    m_contacts = m_module->set(kList).createView(this);
    showStatusText(QStringLiteral("正在初始化数据..."));
    m_rows = new TConditionRows(*client, R::contactLookupTables(), this);
    buildPanels();
    buildMenu();
    m_rows->InitConditionRows();
    // The window opens on every contact person the rights group may see, uncounted.
    m_client->OpenNamedQueryEx(Contacts(), kList, QString(), {}, kParams,
                               {m_client->CurrentUserID, m_client->RightModuleID()});
    Contacts().setFlagField(u"Cust_Bond_Man_IfMain");
    layoutByScreenWidth();
    ClearStatus();
}

QPushButton* TCustBandManForm::queryButton() const
{
    return m_panels->queryButton();
}

QWidget* TCustBandManForm::secondPanel() const
{
    return m_panels->secondPanel();
}

QWidget* TCustBandManForm::thirdPanel() const
{
    return m_panels->thirdPanel();
}

kestrel::DataSet& TCustBandManForm::Contacts() const
{
    return *m_contacts;
}

void TCustBandManForm::buildPanels()
{
    m_panels = new TConditionPanels(*m_rows, this);
    // The widget that carries the left layout becomes the parent of the birthday controls, so they
    // are shown, hidden and deleted with that panel.
    QWidget* left = m_panels->leftLayout()->parentWidget();
    auto* birthday = new QHBoxLayout;
    birthday->addWidget(new QLabel(CustomCaptions::caption(m_client->CustomFieldName(),
                                                           QStringLiteral("Cust_Bond_Man_Birthday"),
                                                           QStringLiteral("生日")),
                                   left));
    m_period = new QComboBox(left);
    m_period->addItems(birthdayPeriods());
    birthday->addWidget(m_period);
    m_from = new QDateEdit(left);
    m_to = new QDateEdit(left);
    m_from->setMinimumWidth(80);
    m_to->setMinimumWidth(80);
    birthday->addWidget(new QLabel(QStringLiteral("从"), left));
    birthday->addWidget(m_from);
    birthday->addWidget(new QLabel(QStringLiteral("到"), left));
    birthday->addWidget(m_to);
    birthday->addStretch();
    m_panels->leftLayout()->addLayout(birthday, 2, 0, 1, 2);
    // Connected after addItems(), which already makes the first entry current. Earlier, that
    // change would run PeriodChanged() while the date edits were still null.
    connect(m_period, &QComboBox::currentTextChanged, this, &TCustBandManForm::PeriodChanged);
    connect(m_panels, &TConditionPanels::queryClicked, this, &TCustBandManForm::QueryClick);

    m_grid = new TLQDBGrid(this);
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    // Several rows can be marked because the "选中联系人" message entry works on a selection, not just
    // on the current row.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setDataSet(&Contacts());
    m_grid->setColumns({{"Cust_Bond_Man_Name", QStringLiteral("姓名"), 80},
                        {"Cust_Bond_Man_Sex", QStringLiteral("性别"), 50},
                        {"Cust_Bond_Man_Department", QStringLiteral("部门"), 90},
                        {"Cust_Bond_Man_Func", QStringLiteral("职务"), 80},
                        {"Cust_Bond_Man_IfMain", QStringLiteral("是否主联系人"), 90},
                        {"Cust_Bond_Man_PhoneWork", QStringLiteral("电话"), 110},
                        {"Cust_Bond_Man_Mobile", QStringLiteral("手机"), 110},
                        {"Cust_Bond_Man_Mail", QStringLiteral("电子邮件"), 140},
                        {"Cust_Bond_Man_Birthday", QStringLiteral("生日"), 90},
                        {"Cust_Name", QStringLiteral("客户名称"), 180},
                        {"Cust_LastTime", QStringLiteral("最后联系时间"), 140},
                        {"User_Sale_Man_Name", QStringLiteral("所属人员"), 90}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panels);
    layout->addWidget(m_grid, 1);
    resize(1000, 600);
}

void TCustBandManForm::buildMenu()
{
    using Scope = TCustomerTabMenu::ContactScope;
    m_menu = new QMenu(this);
    m_edit = m_menu->addAction(QStringLiteral("编辑"), this, [this] {
        // The list carries each contact's Cust_ID and Cust_Name: it is the customer set too.
        const auto& editContact = CustomerEditors::tab[size_t(CustomerRules::kContactTab)];
        // The contact editor is a hook that may be unset. The set is checked here too, since an
        // action can be triggered without the menu having been prepared.
        if (!Contacts().isActive() || Contacts().isEmpty() || !editContact)
            return;
        editContact(*m_module, Contacts(), Contacts(), 1);
        HookFieldDisplay();
    });
    m_delete = m_menu->addAction(QStringLiteral("删除"), this, [this] {
        if (Contacts().isEmpty())
            return;
        if (ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该联系人信息吗？")))
            m_module->DeleteContact(Contacts());
        // Reached after a "no" as well as after a deletion, so the display and the count are
        // renewed in both cases.
        HookFieldDisplay();
        ShowStatus();
    });
    m_editCustomer = m_menu->addAction(QStringLiteral("编辑客户资料"), this, [this] {
        if (m_editCustomer->isEnabled())
            m_module->EditCustomerOf(Contacts().text(u"Cust_ID"), this);
    });
    m_sms = m_menu->addMenu(QStringLiteral("发送短信"));
    // The scope is captured by value because the inner handler runs long after this helper has
    // returned. A reference to the parameter would dangle by then.
    auto smsEntry = [this](const QString& caption, Scope scope) {
        m_sms->addAction(caption, this, [this, scope] {
            KestrelApplication::guard(
                [&] { TCustomerTabMenu::smsToContacts(Contacts(), *m_grid, scope); });
        });
    };
    smsEntry(QStringLiteral("当前联系人"), Scope::Current);
    smsEntry(QStringLiteral("选中联系人"), Scope::Selected);
    smsEntry(QStringLiteral("所有联系人"), Scope::All);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rights depend on whether the list has rows, which a query or a deletion may have changed, so
    // they are worked out at each opening.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateMenuRights();
        m_menu->popup(m_grid->viewport()->mapToGlobal(at));
    });
    // A double click goes through the edit action, so it obeys the same rights as the menu entry.
    // The update comes first because the menu may not have been opened since the last change.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        UpdateMenuRights();
        if (m_edit->isEnabled())
            m_edit->trigger();
    });
}

void TCustBandManForm::layoutByScreenWidth()
{
    m_panels->layoutByScreenWidth(m_client->ScreenWidth);
}

void TCustBandManForm::FormShow()
{
    TT_MDIForm::FormShow();
    // "All" is usually current already, and then the box sends no change signal. PeriodChanged()
    // is therefore called by hand, or the date edits would not be set up.
    m_period->setCurrentText(PeriodChoice::nameOf(PeriodKind::All));
    PeriodChanged();
    UpdateMenuRights();
}

void TCustBandManForm::PeriodChanged()
{
    PeriodChoice::ApplyPeriod(m_period->currentText(), m_from, m_to, *m_client);
    // The range is a month and a day, whatever the period's year.
    m_from->setDisplayFormat(QStringLiteral("MM-dd"));
    m_to->setDisplayFormat(QStringLiteral("MM-dd"));
}

void TCustBandManForm::QueryProgress(const QString& what)
{
    showStatusText(TConditionPanels::progressText(what));
}

// Works in two steps: the count query, then the list query with the same conditions and rights.
// When it returns false the list has not been reopened, so the grid still shows the former result.
bool TCustBandManForm::GetData()
{
    // The dates are passed whatever the period. The flag before them tells createCondition() that
    // "All" is chosen.
    const R::Conditions conditions = R::createCondition(
        m_rows->rows(), m_period->currentText() == PeriodChoice::nameOf(PeriodKind::All),
        m_from->date(), m_to->date());
    const QVariantList params{m_client->CurrentUserID, m_client->RightModuleID()};
    QueryProgress(QStringLiteral("将要返回的数量"));
    // A local set takes the count, so the list on screen is untouched until the count has been
    // judged.
    kestrel::DataSet counted;
    m_client->OpenNamedQueryEx(counted, kCount, conditions.fields, conditions.values, kParams,
                               params);
    const qint64 count = counted.value(u"QueryCount").toLongLong();
    const R::CountAnswer answer = R::contactCountAnswer(count);
    const QString message = R::countMessage(answer, count);
    // Inform shows its message and goes on to open the list; Refuse shows its message and ends the
    // run below.
    if (answer == R::CountAnswer::Inform || answer == R::CountAnswer::Refuse)
        ClientDialogs::ShowInfo(message);
    if (answer == R::CountAnswer::Refuse ||
        (answer == R::CountAnswer::Ask && ClientDialogs::QuestionDialog(message)))
        return false;
    QueryProgress(CustomCaptions::caption(
        m_client->CustomTableName(), QStringLiteral("Cust_Bond_Man"), QStringLiteral("联系人")));
    m_client->OpenNamedQueryEx(Contacts(), kList, conditions.fields, conditions.values, kParams,
                               params);
    // The constructor does the same after its own opening of the list. Keep the two places alike,
    // or the main contact column may show differently after a query.
    Contacts().setFlagField(u"Cust_Bond_Man_IfMain");
    return true;
}

void TCustBandManForm::QueryClick()
{
    m_panels->run([this] {
        // The result is not needed here: rights and status are renewed either way, and
        // ShowStatus() replaces the progress text even when the run ended at the count.
        GetData();
        UpdateMenuRights();
        ShowStatus();
    });
}

void TCustBandManForm::ShowStatus()
{
    // A closed list clears the status. An open list without rows is still reported, with a count
    // of 0.
    if (!Contacts().isActive()) {
        ClearStatus();
        return;
    }
    showStatusText(recordCountText(Contacts().recordCount(), true));
}

void TCustBandManForm::UpdateMenuRights()
{
    // Without rows each entry is disabled, and the && then skips the rights question altogether.
    const bool rows = Contacts().isActive() && !Contacts().isEmpty();
    const QString me = m_client->CurrentUserID;
    m_edit->setEnabled(rows &&
                       m_client->UserHasRight(me, QStringLiteral("rotCust_Bond_Man"), 0, 1));
    m_delete->setEnabled(rows &&
                         m_client->UserHasRight(me, QStringLiteral("rotCust_Bond_Man"), 0, 2));
    // A submenu is greyed through its menuAction(), the entry that stands for it in the parent
    // menu.
    m_sms->menuAction()->setEnabled(
        rows &&
        m_client->UserHasRight(me, QStringLiteral("rotNodeSend"), CustomerRules::kSystem, 0));
    // This entry changes the customer, not the contact, so it asks for the customer right.
    m_editCustomer->setEnabled(rows &&
                               m_client->UserHasRight(me, QStringLiteral("rotCustomers"), 0, 1));
}
