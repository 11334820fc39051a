#pragma once

#include <CustomerRules.h>
#include <T_Set.h>

#include <QMetaObject>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDateEdit;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// A quote of an opportunity with its product lines, whose money follows price, discount
// and quantity as they are typed; the quote and its lines are saved in one call. The own
// and the competitors' quotes differ only in their tables and products.
class TSet_Cust_SaleWren_QuoteForm : public TT_SetForm
{
    Q_OBJECT

public:
    kestrel::DataSet* OpportunityData = nullptr;
    kestrel::DataSet* QuoteData = nullptr;
    kestrel::DataSet* LinesData = nullptr;
    kestrel::DataSet* CustomerData = nullptr;

    bool competitor() const { return m_competitor; }
    bool lineCalcArmed() const { return m_calc.LineCalcArmed; }
    QLineEdit* nameEdit() const { return m_name; }
    TLQDateEdit* dateEdit() const { return m_date; }
    QPlainTextEdit* memoEdit() const { return m_memo; }
    TLQDBGrid* linesGrid() const { return m_lines; }
    QPushButton* addLineButton() const { return m_addLine; }

    // The line fields of this kind of quote.
    QString productKeyField() const;
    QString productNameField() const;
    QString productUnitField() const;
    QString priceField() const;
    QString discountField() const;
    QString quantityField() const;
    QString moneyField() const;

    // A line for the product on which source stands, unless the quote has one already.
    // False when nothing was added.
    bool addLine(const kestrel::DataSet& source);
    // "删除商品": the current line goes and the money is worked out again.
    void deleteLine();
    // The current line's money from its price, discount and quantity.
    void calculateLine();

    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

protected:
    TSet_Cust_SaleWren_QuoteForm(TDM_CustManageForm& module, bool competitor, QWidget* parent);

    void finishClose(bool accepted) override;

private:
    QString quoteTable() const;
    QString linesTable() const;
    QString quoteKey() const;
    QString lineKey() const;
    void buildLines(QWidget* page);
    void prepareRecord();
    void hookLines();
    void unhookLines();
    void pickLine();

    TDM_CustManageForm& m_module;
    TDM_ClientForm& m_client;
    const bool m_competitor;
    CustomerRules::LineCalc m_calc;
    QList<QMetaObject::Connection> m_hooks;
    QLineEdit* m_name = nullptr;
    TLQDateEdit* m_date = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    TLQDBGrid* m_lines = nullptr;
    QPushButton* m_addLine = nullptr;
};
