#pragma once

#include "OrderEditor.h"
#include "OrderReport.h"

class QComboBox;
class QLineEdit;

// The sales order editor: the shared order editor with the project name, the responsible
// person, the expense, profit, rate and time-span totals, and a total that may be typed
// (which sets the discount).
class TSet_SaleMangerform : public TOrderEditorForm
{
    Q_OBJECT

public:
    explicit TSet_SaleMangerform(TDM_ClientForm& client, QWidget* parent = nullptr);

    QComboBox* responsibleBox() const { return m_responsible; }
    QLineEdit* rateEdit() const { return m_rate; }
    // Leaving the total edit: the typed total sets the discount.
    void suiDBEdit5Exit();
    // The order laid out by the configured template (the built-in one when that cannot be
    // read), with the report variables of the dialog.
    OrderReport BuildReport();
    void suiButton5Click(); // print preview
    void suiButton6Click(); // print template

protected:
    QString responsible() const override;
    void loadExtras() override;
    void storeExtras() override;
    void lockExtras() override;
    void showTotalsExtras() override;

private:
    QLineEdit* m_project = nullptr;
    QComboBox* m_responsible = nullptr;
    QLineEdit* m_fee = nullptr;
    QLineEdit* m_profit = nullptr;
    QLineEdit* m_rate = nullptr;
    QLineEdit* m_allDate = nullptr;
};
