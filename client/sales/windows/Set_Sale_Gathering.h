#pragma once

#include "T_Set.h"

#include <DataSet.h>

class OrderStore;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TLQDateEdit;

// One collection received against a sales order (the purchase twin, one payment made,
// derives from it): amount, bill, mode, dates, collector, maker and the order's balance
// after it. The record is the current row of the order kind's payments; a new one is
// appended. It is written at once when the order is stored, else with the order.
class TSet_Sale_GatheringForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Sale_GatheringForm(OrderStore& store, QWidget* parent = nullptr);

    QString OrderID;       // the order's number (a new record)
    double OrderTotal = 0; // the order's total when the dialog opened
    // The record's list when not the order kind's payments (the review queue's).
    kestrel::DataSet* Collections = nullptr;
    kestrel::DataSet& records() const;

    QLineEdit* amountEdit() const { return m_amount; }
    QLineEdit* billEdit() const { return m_bill; }
    TLQDateEdit* dateEdit() const { return m_date; }
    TLQDateEdit* buildDateEdit() const { return m_buildDate; }
    QLineEdit* balanceEdit() const { return m_balance; }
    QComboBox* userBox() const { return m_user; }
    QComboBox* modeBox() const { return m_mode; }
    double OtherAmounts() const;

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    QString label(const QString& field) const;
    void load();
    void storeInputs();
    void suiDBEdit1Change();
    void lockApproved();

    OrderStore& m_store;
    kestrel::DataSet m_others;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_bill = nullptr;
    QComboBox* m_mode = nullptr;
    TLQDateEdit* m_date = nullptr;
    QComboBox* m_user = nullptr;
    QLineEdit* m_fixedUser = nullptr; // sales: the maker; purchases: the payer
    TLQDateEdit* m_buildDate = nullptr;
    QLineEdit* m_balance = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_auditMan = nullptr;
    QLabel* m_auditDate = nullptr;
    bool m_started = false;
};
