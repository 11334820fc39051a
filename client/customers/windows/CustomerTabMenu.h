#pragma once

#include <CustomerRules.h>

#include <QMenu>

#include <functional>

class QAbstractItemView;
class TCustomerTabs;
class TDM_ClientForm;
class TDM_CustManageForm;

namespace kestrel {
class DataSet;
}

// The pop-up menu of a customer window's tabs: new, edit, delete and open of the active
// tab's record, the contact persons' SMS entries and the call-record entries, each acting
// on the window's customers and tab sets. Both customer windows show it.
class TCustomerTabMenu : public QMenu
{
    Q_OBJECT

public:
    TCustomerTabMenu(TDM_ClientForm& client, TDM_CustManageForm& module, TCustomerTabs& tabs,
                     kestrel::DataSet& customers, QWidget* window);

    // Runs after each record action (the window hooks its field displays anew).
    std::function<void()> afterAction;

    // Captions, visible entries and guards for the active tab, as the menu pops up.
    void prepare();
    // The contact-person SMS captions, from the custom caption of the contact persons.
    void captionEntries(const QString& contactCaption);
    QAction* entry(const char* name) const;
    // The menu on each tab grid's right click (but the owner-change log's), and editing (a
    // document: opening) on a double click, each after the window's preparation.
    void attachToTabs(std::function<void()> prepare);

    // The logged-in user's rights as the menus check them; a failed check grants nothing.
    static CustomerRules::RightCheck rightsOf(TDM_ClientForm& client);
    // The SMS dialog with those numbers, or noneText when there are none.
    static void sendSmsTo(const QStringList& numbers, const QString& noneText);

    // An SMS to contact persons listed in a grid over contacts (the contact tab, the
    // contact manager): the current one, the rows selected in the grid, or every row (the
    // set is left on its first row). Only 11-character mobiles are taken; none: the
    // scope's own message.
    enum class ContactScope
    {
        Current,
        Selected,
        All
    };
    static void smsToContacts(kestrel::DataSet& contacts, const QAbstractItemView& grid,
                              ContactScope scope);

private:
    void build();
    void runTabAction(const QString& which);
    void deleteTabRow(int tab);
    bool listEmpty() const;
    CustomerRules::RightCheck rights() const;

    TDM_ClientForm& m_client;
    TDM_CustManageForm& m_module;
    TCustomerTabs& m_tabs;
    kestrel::DataSet& m_customers;
    QWidget* m_window;
};
