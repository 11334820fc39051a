#pragma once

#include "ListPicker.h"

class TDM_CustManageForm;

// "选择客户": the customer picker every window uses to attach a record to a customer.
class TSelectCustomerForm : public TListPickerForm
{
    Q_OBJECT

public:
    TSelectCustomerForm(TDM_CustManageForm& module, QWidget* parent = nullptr);

    // Modal; true with the picked customer's Cust_ID and Cust_Name, else the two unchanged.
    static bool SelectCustomer(TDM_CustManageForm& module, QWidget* parent, QString& custId,
                               QString& custName);
    // Runs instead of the modal run (tests).
    static inline std::function<void(TListPickerForm* picker)> runHook;
};

// The sales-opportunity picker of the expense editors: one of the user's own opportunities.
class TSelectCust_SaleWrenForm : public TListPickerForm
{
    Q_OBJECT

public:
    TSelectCust_SaleWrenForm(TDM_CustManageForm& module, QWidget* parent = nullptr);

    // Modal; true with the picked opportunity's Cust_SaleWren_Name.
    static bool SelectOpportunity(TDM_CustManageForm& module, QWidget* parent, QString& name);
};
