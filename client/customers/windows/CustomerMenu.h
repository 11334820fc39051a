#pragma once

#include <CustomerRules.h>

#include <QMenu>

#include <functional>

class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// The pop-up menu of a customer list (the customer window's list, the query window's
// result): new, edit, delete, share, memo, export, mail, SMS, fax and the visible fields,
// with their captions from the custom table names and their guards from the user's rights.
// What differs between the windows comes in as commands; a window with a multi-row grid
// gets the "选中" entries and a delete submenu.
class TCustomerMenu : public QMenu
{
    Q_OBJECT

public:
    struct Commands
    {
        std::function<void()> newCustomer;
        std::function<void()> editCustomer;
        std::function<void()> shareCurrent;
        // One "删除" entry, or (with deleteAll) a submenu "被选记录" / "所有记录".
        std::function<void()> deleteCurrent;
        std::function<void()> deleteSelected;
        std::function<void()> deleteAll;
        // "保存为Excel文件"; none: no entry.
        std::function<void()> exportList;
        std::function<void()> afterFields;
        // The rows selected in the list's grid; none: no "选中" entries.
        std::function<QList<int>()> selectedRows;
        // Every loaded contact person beside the listed customers.
        std::function<kestrel::DataSet&()> contacts;
        CustomerRules::MobileRule contactMobiles = CustomerRules::MobileRule::Exactly11;
        // Whether the entries over every customer leave the list on its first row.
        bool walksList = false;
    };

    TCustomerMenu(TDM_ClientForm& client, TDM_CustManageForm& module, kestrel::DataSet& customers,
                  Commands commands, QWidget* window);

    // An entry by its design name (a submenu by its name + "Action").
    QAction* action(const QString& name) const;
    // The captions with the custom names of customers (c) and contact persons (p).
    void captionEntries(const QString& c, const QString& p);
    // The entries enabled from the user's rights and the list's current row.
    void updateGuards();
    // The menu on the grid's right click and editing on its double click, each after the
    // window's own guards (beforeUse).
    void attachTo(TLQDBGrid* grid, std::function<void()> beforeUse);

    CustomerRules::RightCheck rights() const;
    bool listEmpty() const;
    // The Cust_ID of each selected row.
    QStringList selectedIds() const;

private:
    QAction* add(QMenu* menu, const char* name, const QString& text, std::function<void()> run);
    QMenu* sub(QMenu* parentMenu, const char* name, const QString& text);
    void build();
    void buildSms();
    void buildFax();
    // Every shown row's value of field.
    QStringList listTexts(const char16_t* field) const;

    TDM_ClientForm& m_client;
    TDM_CustManageForm& m_module;
    kestrel::DataSet& m_customers;
    Commands m_commands;
};
