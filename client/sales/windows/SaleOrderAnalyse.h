#pragma once

#include "T_Dialog.h"

class QLabel;
class QLineEdit;
class QSpinBox;
class QTextEdit;
class TDM_AnalyseForm;
class TLQDBGrid;
class TLQDateEdit;

namespace kestrel {
class DataSet;
}

// "查看销售单": the order of the current order line, read-only, with its lines. The lines
// (qel_QuerySale_OrderDetail) are loaded for that order when the view opens.
class TSaleOrderAnalyseForm : public TT_DialogForm
{
    Q_OBJECT

public:
    TSaleOrderAnalyseForm(TDM_AnalyseForm& analysis, kestrel::DataSet& orderLines,
                          QWidget* parent = nullptr);

    QLineEdit* CustName = nullptr;
    QLineEdit* OrderId = nullptr;
    TLQDateEdit* OrderDate = nullptr;
    QTextEdit* Memo = nullptr;
    QLineEdit* SumMoney = nullptr;
    QSpinBox* Agio = nullptr; // the discount
    TLQDBGrid* LineGrid = nullptr;

private:
    QLabel* captionLabel(const QString& field);

    TDM_AnalyseForm& m_analysis;
};
