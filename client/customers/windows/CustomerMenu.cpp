/*
 * Builds the context menu of a customer grid and carries out its commands, partly itself and
 * partly through the callbacks in Commands. The callbacks that are set decide which optional
 * entries exist, so windows with different abilities can share the class. Entries are created once
 * under fixed object names; captionEntries and updateGuards find them by these names later and
 * pass over those that were not built. attachTo ties the menu to a grid and has the window refresh
 * the guards before each use. Mail, SMS and fax entries collect their recipients from the customer
 * list or the contact persons.
 */
#include "CustomerMenu.h"

#include "CustomerEditors.h"
#include "CustomerTabMenu.h"
#include "DM_CustManage.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <LQDBGrid.h>

using kestrel::DataSet;
namespace R = CustomerRules;

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Tells the user when nothing is chosen and returns true in that case, so callers go on only when
// it is false.
bool noneChosen(const QStringList& ids)
{
    if (ids.isEmpty())
        ClientDialogs::MessageDialog(QStringLiteral("请选择客户记录"));
    return ids.isEmpty();
}

// Passes all numbers in one call as a single text with one number per line. An empty list shows
// the given message instead of opening an empty fax.
void sendFaxTo(const QStringList& numbers, const QString& noneText)
{
    if (numbers.isEmpty())
        ClientDialogs::MessageDialog(noneText);
    else
        AreaOpeners::sendFax(numbers.join(QLatin1Char('\n')));
}

} // namespace

// Client, module and data set are kept as references and have to outlive the menu. The window
// becomes the parent and is later the parent of the column dialog.
TCustomerMenu::TCustomerMenu(TDM_ClientForm& client, TDM_CustManageForm& module, DataSet& customers,
                             Commands commands, QWidget* window)
    : QMenu(window), m_client(client), m_module(module), m_customers(customers),
      m_commands(std::move(commands))
{
    build();
}

// The search includes the submenus, so names must be unique across the whole menu. The result is
// null for an entry that this window's callbacks did not call for.
QAction* TCustomerMenu::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

// The name is the key for later lookups by action(), captionEntries and updateGuards; the text may
// be empty here and be set afterwards. The command runs inside the application's guard.
QAction* TCustomerMenu::add(QMenu* menu, const char* name, const QString& text,
                            std::function<void()> run)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(key(name));
    connect(a, &QAction::triggered, this, [run] { KestrelApplication::guard(run); });
    return a;
}

QMenu* TCustomerMenu::sub(QMenu* parentMenu, const char* name, const QString& text)
{
    QMenu* menu = parentMenu->addMenu(text);
    menu->setObjectName(key(name));
    // The submenu's entry in its parent gets a name of its own: mnuShare has the action
    // mnuShareAction. Captions and guards use the latter, because that is what the user sees and
    // what can be disabled.
    menu->menuAction()->setObjectName(key(name) + QStringLiteral("Action"));
    return menu;
}

// One text per record, in list order, blanks and duplicates included. A closed list gives an empty
// result.
QStringList TCustomerMenu::listTexts(const char16_t* field) const
{
    QStringList texts;
    if (!m_customers.isActive())
        return texts;
    m_customers.disableControls();
    const int column = m_customers.indexOf(field);
    for (int row = 0; row < m_customers.recordCount(); ++row)
        texts << m_customers.textAt(row, column);
    // The loop reads rows by number and leaves the current row alone. Only a window that sets
    // walksList finds its list on the first record afterwards.
    if (m_commands.walksList)
        m_customers.first();
    m_customers.enableControls();
    return texts;
}

// The row numbers of the callback are used directly as record numbers, so grid and data set must
// be in the same order. The IDs keep the order of the rows.
QStringList TCustomerMenu::selectedIds() const
{
    QStringList ids;
    if (!m_commands.selectedRows || !m_customers.isActive())
        return ids;
    const int cust = m_customers.indexOf(u"Cust_ID");
    for (const int row : m_commands.selectedRows())
        ids << m_customers.textAt(row, cust);
    return ids;
}

void TCustomerMenu::build()
{
    DataSet* list = &m_customers;
    const bool selection = bool(m_commands.selectedRows);
    add(this, "actNew", QStringLiteral("新增"), m_commands.newCustomer);
    add(this, "actEdit", QStringLiteral("编辑"), [this] {
        // Tested again at the click, because the enabled state is only as fresh as the last
        // updateGuards.
        if (!listEmpty() && action(key("actEdit"))->isEnabled())
            m_commands.editCustomer();
    });
    // With deleteAll set there is a submenu whose two entries ask before they delete. Otherwise
    // there is one entry that calls deleteCurrent directly, and any question is up to that
    // callback.
    if (m_commands.deleteAll) {
        QMenu* remove = sub(this, "mnuDelete", QStringLiteral("删除"));
        const QString question = QStringLiteral(
            "删除该客户将会把与该客户相关的所有资料都会一起删除！\r确实要删除该客户吗？");
        add(remove, "actDeleteSelected", QStringLiteral("被选记录"), [this, question] {
            if (ClientDialogs::QuestionDialog(question))
                m_commands.deleteSelected();
        });
        add(remove, "actDeleteAll", QStringLiteral("所有记录"), [this, question] {
            if (ClientDialogs::QuestionDialog(question))
                m_commands.deleteAll();
        });
    } else {
        add(this, "actDelete", QStringLiteral("删除"), m_commands.deleteCurrent);
    }
    QMenu* share = sub(this, "mnuShare", QStringLiteral("共享"));
    add(share, "actShareCurrent", QStringLiteral("共享当前客户"), [this] {
        if (!listEmpty())
            m_commands.shareCurrent();
    });
    // Entries for selected customers exist only where the window can report a selection.
    if (selection)
        add(share, "actShareSelected", QStringLiteral("共享选中客户"), [this] {
            const QStringList ids = selectedIds();
            if (!noneChosen(ids))
                m_module.ShareCustomers(ids);
        });
    add(share, "actShareAll", QStringLiteral("共享所有客户"), [this] {
        // Takes the IDs of the whole list at the time of the click, not of the selection.
        const QStringList ids = listTexts(u"Cust_ID");
        if (!noneChosen(ids))
            m_module.ShareCustomers(ids);
    });
    add(this, "actMemo", QStringLiteral("加入日程备忘"), [this] { m_module.NewMemo(m_customers); });
    if (m_commands.exportList)
        add(this, "actExport", QStringLiteral("保存为Excel文件"), m_commands.exportList);
    addSeparator();
    QMenu* mail = sub(this, "mnuMail", QStringLiteral("发送邮件"));
    add(mail, "actMailCurrent", QStringLiteral("当前"), [this, list] {
        m_module.SendMailToRecords(*list, 0, key("Cust_Mail"), list->text(u"Cust_ID"));
    });
    add(mail, "actMailAll", QStringLiteral("所有"),
        [this, list] { m_module.SendMailToRecords(*list, 3, key("Cust_Mail"), QString()); });
    // The contact entries start without text, because their wording depends on captions that
    // captionEntries brings later. Their data set is fetched through the callback at each click.
    QMenu* mailContacts = sub(mail, "mnuMailContacts", QString());
    add(mailContacts, "actMailContactsCurrent", QString(), [this, list] {
        m_module.SendMailToRecords(m_commands.contacts(), 3, key("Cust_Bond_Man_Mail"),
                                   list->text(u"Cust_ID"));
    });
    add(mailContacts, "actMailContactsAll", QString(), [this] {
        m_module.SendMailToRecords(m_commands.contacts(), 3, key("Cust_Bond_Man_Mail"), QString());
    });
    buildSms();
    buildFax();
    addSeparator();
    add(this, "actFields", QStringLiteral("设置显示字段"), [this] {
        CustomerEditors::chooseColumns(parentWidget());
        // Optional: a window sets it to apply the column choice to its own grid.
        if (m_commands.afterFields)
            m_commands.afterFields();
    });
}

// All of these entries end in sendSmsTo, each with its own message for the case that no usable
// number is found.
void TCustomerMenu::buildSms()
{
    DataSet* list = &m_customers;
    QMenu* sms = sub(this, "mnuSms", QStringLiteral("发送短信"));
    add(sms, "actSmsCurrent", QStringLiteral("当前"), [list] {
        const QString number =
            R::customerSmsNumber(list->text(u"Cust_Back"), list->text(u"Cust_Phone"));
        // An empty number becomes an empty list, so that the message appears instead of an SMS
        // addressed to nobody.
        TCustomerTabMenu::sendSmsTo(number.isEmpty() ? QStringList() : QStringList{number},
                                    QStringLiteral("当前客户没有可用的手机号码！"));
    });
    if (m_commands.selectedRows)
        add(sms, "actSmsSelected", QStringLiteral("选中"), [this, list] {
            QStringList numbers;
            // The rows are read by number, which leaves the current customer and the tabs that
            // follow it where they are.
            for (const int row : m_commands.selectedRows()) {
                const QString number =
                    R::customerSmsNumber(list->textAt(row, list->indexOf(u"Cust_Back")),
                                         list->textAt(row, list->indexOf(u"Cust_Phone")));
                if (!number.isEmpty())
                    numbers << number;
            }
            TCustomerTabMenu::sendSmsTo(numbers, QStringLiteral("选中客户都没有可用的手机号码！"));
        });
    add(sms, "actSmsAll", QStringLiteral("所有"), [list] {
        // Works on a copy, so that collecting the numbers does not move the list on screen.
        DataSet copy;
        copy.copyFrom(*list, false);
        TCustomerTabMenu::sendSmsTo(R::customerSmsNumbers(copy),
                                    QStringLiteral("所有客户都没有可用的手机号码！"));
    });
    QMenu* smsContacts = sub(sms, "mnuSmsContacts", QString());
    // The contact persons' mobiles of the listed customers, from a copy of every loaded
    // person (a tab shows the current customer's only).
    auto contactNumbers = [this](const QStringList& custIds) {
        DataSet copy;
        copy.copyFrom(m_commands.contacts(), false);
        QStringList numbers;
        // Numbers are appended customer by customer: two for the first and one for the second give
        // three, the first customer's ahead. A mobile found under two customers is not merged
        // here.
        for (const QString& id : custIds)
            numbers << R::contactMobiles(copy, id, m_commands.contactMobiles);
        return numbers;
    };
    // contactNumbers is captured by value, because the local is gone when buildSms returns while
    // the entries live on.
    add(smsContacts, "actSmsContactsCurrent", QString(), [list, contactNumbers] {
        TCustomerTabMenu::sendSmsTo(contactNumbers({list->text(u"Cust_ID")}),
                                    QStringLiteral("当前客户的所有联系人都没有可用的手机号码！"));
    });
    if (m_commands.selectedRows)
        add(smsContacts, "actSmsContactsSelected", QString(), [this, contactNumbers] {
            TCustomerTabMenu::sendSmsTo(
                contactNumbers(selectedIds()),
                QStringLiteral("选中客户的所有联系人都没有可用的手机号码！"));
        });
    add(smsContacts, "actSmsContactsAll", QString(), [this, contactNumbers] {
        TCustomerTabMenu::sendSmsTo(contactNumbers(listTexts(u"Cust_ID")),
                                    QStringLiteral("所有客户的所有联系人都没有可用的手机号码！"));
    });
}

// Built like the SMS menu: a single number is wrapped in a list, rows are read by number, and the
// entry for all customers works on a copy.
void TCustomerMenu::buildFax()
{
    DataSet* list = &m_customers;
    QMenu* fax = sub(this, "mnuFax", QStringLiteral("发送传真"));
    add(fax, "actFaxCurrent", QStringLiteral("当前客户资料"), [list] {
        const QString number = R::faxNumber(list->text(u"Cust_Fax"));
        sendFaxTo(number.isEmpty() ? QStringList() : QStringList{number},
                  QStringLiteral("当前客户没有可用的传真号码！"));
    });
    add(fax, "actFaxAll", QStringLiteral("所有客户资料"), [list] {
        DataSet copy;
        copy.copyFrom(*list, false);
        sendFaxTo(R::faxNumbers(copy), QStringLiteral("所有客户都没有可用的传真号码！"));
    });
    if (m_commands.selectedRows)
        add(fax, "actFaxSelected", QStringLiteral("选中客户资料"), [this, list] {
            QStringList numbers;
            for (const int row : m_commands.selectedRows()) {
                const QString number = R::faxNumber(list->textAt(row, list->indexOf(u"Cust_Fax")));
                // Customers without a usable number are passed over; the message appears only if
                // none of the selected ones has any.
                if (!number.isEmpty())
                    numbers << number;
            }
            sendFaxTo(numbers, QStringLiteral("选中客户都没有可用的传真号码！"));
        });
}

// Puts the configured words for customer (c) and contact person (p) into the entries. With 客户 and
// 联系人, actMailContactsAll reads 所有客户的联系人.
void TCustomerMenu::captionEntries(const QString& c, const QString& p)
{
    const QString of = QStringLiteral("的");
    const QString current = QStringLiteral("当前"), selected = QStringLiteral("选中"),
                  all = QStringLiteral("所有");
    const QList<std::pair<const char*, QString>> texts{
        {"actNew", QStringLiteral("新增") + c},
        {"actEdit", QStringLiteral("编辑") + c},
        {"actDelete", QStringLiteral("删除") + c},
        {"mnuDeleteAction", QStringLiteral("删除") + c},
        {"mnuShareAction", QStringLiteral("共享") + c},
        {"actMailCurrent", current + c},
        {"actMailAll", all + c},
        {"mnuMailContactsAction", p},
        {"actMailContactsCurrent", current + c + of + p},
        {"actMailContactsAll", all + c + of + p},
        {"actSmsCurrent", current + c},
        {"actSmsSelected", selected + c},
        {"actSmsAll", all + c},
        {"mnuSmsContactsAction", p},
        {"actSmsContactsCurrent", current + c + of + p},
        {"actSmsContactsSelected", selected + c + of + p},
        {"actSmsContactsAll", all + c + of + p}};
    for (const auto& [name, text] : texts)
        if (QAction* a = action(key(name)))
            a->setText(text);
}

R::RightCheck TCustomerMenu::rights() const
{
    return TCustomerTabMenu::rightsOf(m_client);
}

bool TCustomerMenu::listEmpty() const
{
    return !m_customers.isActive() || m_customers.isEmpty();
}

// Sets the enabled state from the user's rights and the current record. It has to run again
// whenever either may have changed, which is why attachTo calls beforeUse first.
void TCustomerMenu::updateGuards()
{
    const bool empty = listEmpty();
    // The owner is read only when there is a current record; an empty list counts as not owned.
    const bool owns = !empty && m_customers.text(u"User_Sale_Man_ID") == m_client.CurrentUserID;
    const R::RightCheck has = rights();
    const R::CustomerMenuGuards g = R::customerMenuGuards(has, empty, owns);
    const bool editor = bool(CustomerEditors::customer);
    // The editors and openers are function objects that may be unset. Testing them here keeps an
    // entry disabled when its click would have nothing to call.
    const QList<std::pair<const char*, bool>> guards{
        {"actNew", g.newCustomer && editor},
        {"actEdit", g.editCustomer && editor},
        {"actDelete", g.deleteCustomer},
        {"mnuDeleteAction", g.deleteCustomer},
        {"mnuShareAction", g.share && bool(CustomerEditors::share)},
        {"actMemo", g.memo && bool(AreaOpeners::newCustomerMemo)},
        {"mnuMailAction", g.mail && bool(AreaOpeners::sendMail)},
        {"mnuSmsAction", g.sms && bool(AreaOpeners::sendSms)},
        {"mnuFaxAction", g.fax && bool(AreaOpeners::sendFax)},
        {"actFields", g.fields && bool(CustomerEditors::chooseColumns)}};
    for (const auto& [name, enabled] : guards)
        if (QAction* a = action(key(name)))
            a->setEnabled(enabled);
    // Handled apart from the table because it asks for a right of its own, and only when the list
    // has records. The entry exists only where exportList was set.
    if (QAction* exportList = action(key("actExport")))
        exportList->setEnabled(!empty && has(QStringLiteral("rotDataOut"), R::kSystem, 0));
}

// beforeUse is expected to refresh the guards; both the context menu and the double click depend
// on it.
void TCustomerMenu::attachTo(TLQDBGrid* grid, std::function<void()> beforeUse)
{
    // Without this policy Qt does not emit customContextMenuRequested.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid, beforeUse](const QPoint& at) {
                beforeUse();
                // For an item view the position is relative to the viewport, not to the whole
                // grid; mapping from the grid would shift the menu by the header.
                popup(grid->viewport()->mapToGlobal(at));
            });
    // A double click goes through the edit entry instead of calling the editor, so it obeys the
    // same guards. They are refreshed first, since no menu has popped up to do it.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this, beforeUse] {
        beforeUse();
        if (QAction* edit = action(key("actEdit")); edit->isEnabled())
            edit->trigger();
    });
}
