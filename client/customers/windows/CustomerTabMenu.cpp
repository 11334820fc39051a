/*
 * Builds the pop-up menu for the records of the active customer tab and carries out its entries.
 * The constructor creates the entries once, several without a caption; prepare() later sets
 * captions, visibility and enabled state from the active tab, the user's rights and the openers
 * that are set. Clicking new, edit, delete or open leads to runTabAction(), which reads the active
 * tab afresh and hands its data to the data module, an editor or an opener. So prepare() has to
 * run before the menu is shown, and captionEntries() has to supply the SMS captions.
 */
#include "CustomerTabMenu.h"

#include "CustomerEditors.h"
#include "CustomerTabs.h"
#include "DM_CustManage.h"

#include <AreaOpeners.h>
#include <CallRecordings.h>
#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <LQDBGrid.h>

#include <QItemSelectionModel>

using kestrel::DataSet;
namespace R = CustomerRules;

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

TCustomerTabMenu::TCustomerTabMenu(TDM_ClientForm& client, TDM_CustManageForm& module,
                                   TCustomerTabs& tabs, DataSet& customers, QWidget* window)
    : QMenu(window), m_client(client), m_module(module), m_tabs(tabs), m_customers(customers),
      m_window(window)
{
    build();
}

QAction* TCustomerTabMenu::entry(const char* name) const
{
    // The search is recursive, so entries inside the SMS submenu are found as well. An unknown
    // name yields null; captionEntries() and prepare() use the result directly and so depend on
    // build() having set exactly these names.
    return findChild<QAction*>(key(name));
}

void TCustomerTabMenu::sendSmsTo(const QStringList& numbers, const QString& noneText)
{
    if (numbers.isEmpty()) {
        ClientDialogs::MessageDialog(noneText);
        return;
    }
    // The numbers travel as one string with one number per line.
    AreaOpeners::sendSms(numbers.join(QLatin1Char('\n')));
}

void TCustomerTabMenu::smsToContacts(DataSet& contacts, const QAbstractItemView& grid,
                                     ContactScope scope)
{
    QStringList numbers;
    // A closed set leaves the list empty, so the user sees the same message as for contact persons
    // without a usable mobile.
    if (contacts.isActive()) {
        const int mobile = contacts.indexOf(u"Cust_Bond_Man_Mobile");
        switch (scope) {
        case ContactScope::Current:
            if (!contacts.isEmpty())
                numbers << R::contactMobile(contacts.text(u"Cust_Bond_Man_Mobile"));
            break;
        case ContactScope::Selected:
            // The grid's row numbers are used as row numbers of contacts, so the grid has to show
            // this very set in the same row order.
            for (const QModelIndex& index : grid.selectionModel()->selectedRows())
                numbers << R::contactMobile(contacts.textAt(index.row(), mobile));
            break;
        case ContactScope::All:
            numbers = R::contactMobiles(contacts, QString());
            contacts.first();
            break;
        }
    }
    // Blank results are dropped before the emptiness test in sendSmsTo(). If three rows are
    // selected and two give a blank, one number remains and the dialog opens; if all three are
    // blank, the message appears instead.
    numbers.removeAll(QString());
    // Indexed by the scope's numeric value, so the order must follow the enumerators: Current 0,
    // Selected 1, All 2.
    static const char* const none[] = {"当前联系人没有可用的手机号码！",
                                       "选中联系人都没有可用的手机号码！",
                                       "所有联系人都没有可用的手机号码！"};
    sendSmsTo(numbers, QString::fromUtf8(none[int(scope)]));
}

void TCustomerTabMenu::build()
{
    auto add = [this](const char* name, std::function<void()> run) {
        // Created without text, since prepare() writes these captions for the active tab; the
        // three call entries get their fixed text from the returned action instead. The object
        // name is what entry() looks up later.
        QAction* a = addAction(QString());
        a->setObjectName(key(name));
        connect(a, &QAction::triggered, this, [run] { KestrelApplication::guard(run); });
        return a;
    };
    add("tabNew", [this] { runTabAction(key("new")); });
    add("tabEdit", [this] { runTabAction(key("edit")); });
    add("tabDelete", [this] { runTabAction(key("delete")); });
    add("tabOpen", [this] { runTabAction(key("open")); });
    addSeparator()->setObjectName(key("tabSmsSeparator"));
    QMenu* sms = addMenu(QStringLiteral("发送短信"));
    sms->menuAction()->setObjectName(key("tabSms"));
    // The contact set is fetched once here and captured by the SMS entries, whereas the call
    // entries fetch theirs at each click. The tabs must therefore be bound to their data before
    // this menu is constructed, as tabData() is null until then.
    DataSet* contacts = m_tabs.tabData(R::kContactTab);
    auto smsEntry = [this, sms, contacts](const char* name, ContactScope scope) {
        QAction* a = sms->addAction(QString());
        a->setObjectName(key(name));
        connect(a, &QAction::triggered, this, [this, contacts, scope] {
            KestrelApplication::guard(
                [&] { smsToContacts(*contacts, *m_tabs.grid(R::kContactTab), scope); });
        });
    };
    smsEntry("tabSmsCurrent", ContactScope::Current);
    smsEntry("tabSmsSelected", ContactScope::Selected);
    smsEntry("tabSmsAll", ContactScope::All);
    add("tabCallView", [this] {
        DataSet* records = m_tabs.tabData(R::kRecordTab);
        if (!AreaOpeners::showCallRecord || !records || !records->isActive() || records->isEmpty())
            return;
        // The calls are looked up by the contact record's ID before the window opens, so a record
        // without linked calls ends in a message and not in an empty call window.
        DataSet* calls =
            CallRecordings::OpenContactCalls(m_client, records->text(u"Cust_Keep_ID"));
        if (!calls || !calls->isActive() || calls->isEmpty()) {
            ClientDialogs::ShowInfo(QStringLiteral("没有关联的通话记录"));
            return;
        }
        AreaOpeners::showCallRecord(m_window);
    })->setText(QStringLiteral("查看通话记录"));
    add("tabCallLink", [this] {
        if (DataSet* records = m_tabs.tabData(R::kRecordTab))
            m_module.LinkCallRecord(*records);
    })->setText(QStringLiteral("关联通话记录"));
    add("tabPlayRecording", [this] {
        DataSet* records = m_tabs.tabData(R::kRecordTab);
        if (records && records->isActive() && !records->isEmpty())
            CallRecordings::PlayContactRecording(m_client, records->text(u"Cust_Keep_ID"));
    })->setText(QStringLiteral("播放录音"));
}

void TCustomerTabMenu::attachToTabs(std::function<void()> prepare)
{
    for (int tab = 0; tab < R::kTabCount; ++tab) {
        if (tab == R::kMoveTab)
            continue;
        TLQDBGrid* grid = m_tabs.grid(tab);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid, prepare](const QPoint& at) {
                    // This is the window's callback passed in, which hides the member function of
                    // the same name. It has to run before popup(), so that the menu appears with
                    // the state of the tab just clicked.
                    prepare();
                    popup(grid->viewport()->mapToGlobal(at));
                });
    }
    connect(&m_tabs, &TCustomerTabs::tabGridDoubleClicked, this, [this, prepare](int tab) {
        if (tab == R::kMoveTab)
            return;
        prepare();
        QAction* a = entry(tab == R::kDocumentTab ? "tabOpen" : "tabEdit");
        // The double click honours the same guards as the menu: the enabled state tested here is
        // the one left by the callback a moment ago, so a user without the right to edit gets no
        // editor.
        if (a && a->isEnabled())
            a->trigger();
    });
}

void TCustomerTabMenu::captionEntries(const QString& p)
{
    entry("tabSmsCurrent")->setText(QStringLiteral("当前") + p);
    entry("tabSmsSelected")->setText(QStringLiteral("选中") + p);
    entry("tabSmsAll")->setText(QStringLiteral("所有") + p);
}

bool TCustomerTabMenu::listEmpty() const
{
    // A closed set counts as empty.
    return !m_customers.isActive() || m_customers.isEmpty();
}

R::RightCheck TCustomerTabMenu::rightsOf(TDM_ClientForm& client)
{
    // The returned function keeps a reference to client, so it must not outlive it. The flag
    // starts as false and changes only if the check completes, so a check that fails inside
    // guard() denies the right.
    return [&client](const QString& cls, int kind, int action) {
        bool granted = false;
        KestrelApplication::guard(
            [&] { granted = client.UserHasRight(client.CurrentUserID, cls, kind, action); });
        return granted;
    };
}

R::RightCheck TCustomerTabMenu::rights() const
{
    return rightsOf(m_client);
}

void TCustomerTabMenu::prepare()
{
    const int tab = m_tabs.currentIndex();
    const QString caption = m_tabs.tabCaption(tab);
    entry("tabNew")->setText(QStringLiteral("新增") + caption);
    entry("tabEdit")->setText(QStringLiteral("编辑") + caption);
    entry("tabDelete")->setText(QStringLiteral("删除") + caption);
    entry("tabOpen")->setText(QStringLiteral("打开") + caption);
    entry("tabOpen")->setVisible(tab == R::kDocumentTab);
    entry("tabSmsSeparator")->setVisible(tab == R::kContactTab);
    entry("tabSms")->setVisible(tab == R::kContactTab);
    // The call entries need both the contact-record tab and telephony; on other tabs they are
    // hidden, not greyed.
    const bool telephony = tab == R::kRecordTab && m_client.TelephonyOn;
    entry("tabCallView")->setVisible(telephony);
    entry("tabCallLink")->setVisible(telephony);
    entry("tabPlayRecording")->setVisible(telephony);

    DataSet* data = m_tabs.CurrentTabData();
    // Missing, closed and empty data are folded into one flag for the guards.
    const bool tabEmpty = !data || !data->isActive() || data->isEmpty();
    const R::TabMenuGuards g =
        R::tabMenuGuards(tab, rights(), listEmpty(), tabEmpty, m_client.TelephonyOn,
                         m_client.RecordingConnected);
    // The editor table decides for ordinary tabs, while documents, orders and the calendar replace
    // its answer below. The range test comes first because the index is -1 when no tab is current.
    const bool editor = tab >= 0 && tab < R::kTabCount && CustomerEditors::tab[size_t(tab)];
    bool canNew = editor, canEdit = editor, canDelete = tab != R::kCalendarTab;
    if (tab == R::kDocumentTab) {
        canNew = canEdit = bool(AreaOpeners::pickDocument);
    } else if (tab == 3 || tab == 4) {
        canNew = canEdit =
            bool(tab == 3 ? AreaOpeners::saleOrderEditor : AreaOpeners::stockOrderEditor);
    } else if (tab == R::kCalendarTab) {
        canNew = bool(AreaOpeners::newCustomerMemo);
        canEdit = bool(AreaOpeners::editMemo);
        canDelete = bool(AreaOpeners::deleteMemo);
    }
    // An entry needs both the guard and the means to carry it out. For instance, on tab 4 with
    // g.edit true but no stockOrderEditor set, canEdit is false and the edit entry is greyed.
    entry("tabNew")->setEnabled(g.add && canNew);
    entry("tabEdit")->setEnabled(g.edit && canEdit);
    entry("tabDelete")->setEnabled(g.remove && canDelete);
    entry("tabOpen")->setEnabled(g.open && AreaOpeners::openStoredDocument);
    entry("tabSms")->setEnabled(g.sms && AreaOpeners::sendSms);
    entry("tabCallView")->setEnabled(g.callView && AreaOpeners::showCallRecord);
    entry("tabCallLink")->setEnabled(g.callView && AreaOpeners::pickCallRecord);
    entry("tabPlayRecording")->setEnabled(g.playback);
}

void TCustomerTabMenu::runTabAction(const QString& which)
{
    const int tab = m_tabs.currentIndex();
    DataSet* data = m_tabs.CurrentTabData();
    if (listEmpty() || !data || !data->isActive())
        return;
    // A new record can be started on an empty tab; edit, delete and open need a row to act on.
    const bool needsRow = which != QLatin1String("new");
    if (needsRow && data->isEmpty())
        return;
    // Deletion is tested before the tab, because it follows one path for all tabs: a question,
    // then deleteTabRow(). Documents and calendar entries come next, since they go to the module
    // or an opener and not to the editor table.
    if (which == QLatin1String("delete")) {
        if (ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该") + m_tabs.tabCaption(tab) +
                                          QStringLiteral("吗？")))
            deleteTabRow(tab);
    } else if (tab == R::kDocumentTab) {
        if (which == QLatin1String("new"))
            m_module.NewDocument(m_customers, *data);
        else
            m_module.EditDocument(m_customers, *data, which == QLatin1String("open"));
    } else if (tab == R::kCalendarTab) {
        if (which == QLatin1String("new"))
            m_module.NewMemo(m_customers);
        else if (AreaOpeners::editMemo)
            AreaOpeners::editMemo(data->text(u"Calendar_ID"));
    } else if (CustomerEditors::tab[size_t(tab)]) {
        // The last argument selects the mode: 0 for a new record, 1 for the current one.
        CustomerEditors::tab[size_t(tab)](m_module, m_customers, *data,
                                          which == QLatin1String("new") ? 0 : 1);
    }
    // Also reached when the user declines the deletion; the early returns above skip it.
    if (afterAction)
        afterAction();
}

void TCustomerTabMenu::deleteTabRow(int tab)
{
    // Dereferenced without a test, as runTabAction() has already made sure that the set exists, is
    // open and has a row.
    DataSet& data = *m_tabs.CurrentTabData();
    // The case numbers are tab positions and must stay in step with the column lists in the tab
    // widget. Number 11, the owner-change log, has no case, so nothing is deleted from it.
    switch (tab) {
    case 0:
        m_module.DeleteContactRecord(data);
        break;
    case 1:
        m_module.DeleteContact(data);
        break;
    case 2:
        m_module.DeleteOpportunity(data);
        break;
    case 3:
        m_module.DeleteSaleOrder(data);
        break;
    case 4:
        m_module.DeleteStockOrder(data);
        break;
    case 5:
        m_module.DeleteService(data);
        break;
    case 6:
        m_module.DeleteRevisit(data);
        break;
    case 7:
        m_module.DeleteExpense(data);
        break;
    case 8:
        m_module.DeleteStop(data);
        break;
    case 9:
        m_module.DeleteContract(data);
        break;
    case 10:
        m_module.DeleteDocument(data);
        break;
    case 12:
        if (AreaOpeners::deleteMemo)
            AreaOpeners::deleteMemo(data.text(u"Calendar_ID"));
        break;
    default:
        break;
    }
}
