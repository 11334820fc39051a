#pragma once

#include <QString>

#include <memory>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The loading and saving of the expense sheets. The sheets live in the customer module
// ("DM_CustManageForm"), whose windows show them too, and the expense types in the
// base-data module; both are found by name, so this area links neither.
class ExpenseSheets
{
public:
    explicit ExpenseSheets(TDM_ClientForm& client);
    ~ExpenseSheets();

    TDM_ClientForm& client() const { return m_client; }
    // pmx_Cust_Expenses and pmx_Cust_Expenses_Detail, opened when closed with the users
    // whose sheets the user may see (the server binds the same to the session); null
    // while no customer module is there. The sheets come in a view of this holder's own:
    // the windows that hold one filter and move through the sheets each their own way.
    kestrel::DataSet* sheets();
    kestrel::DataSet* sheetLines();
    // pmx_Cust_Expenses_Type, opened when closed.
    kestrel::DataSet* types();
    // pmx_User_Department, opened when closed.
    kestrel::DataSet* departments();
    QString departmentId(const QString& departmentName);
    // pmx_User_QueryRight: the users whose records the user may see, opened when closed
    // (in the analysis module, or the customer module while there is none).
    kestrel::DataSet* visibleUsers();
    void RefreshData();

    // A new sheet appended to sheets: the next number of the series, the server's date,
    // the current user as applicant, not submitted, amount 0, the customer's name.
    void appendSheet(kestrel::DataSet& sheets, const QString& custName);
    // Another sheet than keyAtOpen's carries number.
    bool numberTaken(const QString& number, const QString& keyAtOpen);
    // The stored sheet of that key is reviewed on the server now.
    bool storedReviewed(const QString& key);
    // The current sheet's pending change; a refusal is raised and the change stays.
    void saveSheet(kestrel::DataSet& sheets);
    // The review (ExpenseRules::ReviewSheet) or its cancellation (CancelReview) written
    // into the current sheet and saved at once; false (the change kept) when refused.
    bool review(kestrel::DataSet& sheets, int actionCode);
    // Deletes the current sheet with its lines on the server, children first, and only
    // then from the list; a reviewed sheet is refused with a message.
    bool deleteSheet(kestrel::DataSet& sheets);
    // The sum of the amounts of the rows in view.
    static double total(const kestrel::DataSet& sheets);

private:
    kestrel::DataSet* customerSet(const QString& name);
    kestrel::DataSet* lookup(const QString& name);

    TDM_ClientForm& m_client;
    std::unique_ptr<kestrel::DataSet> m_sheets;
};
