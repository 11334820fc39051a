/*
 * Fills a read-only dialog entirely in its constructor. The header values are copied as text from
 * the current row of the order-line data set, and that row's order number then selects the detail
 * lines shown in the grid. The form keeps no reference to the passed data set, but it does keep
 * one to the analysis module, which must therefore outlive it.
 */
#include "SaleOrderAnalyse.h"

#include "DM_Analyse.h"
#include "DM_Client.h"
#include "LQDBGrid.h"
#include "LQDateEdit.h"
#include "SalesAnalyseData.h"

#include <DataSet.h>
#include <EditorView.h>

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

using kestrel::DataSet;

// The caller must have positioned orderLines on the wanted row, since each header field is read
// from whatever row is current.
TSaleOrderAnalyseForm::TSaleOrderAnalyseForm(TDM_AnalyseForm& analysis, DataSet& orderLines,
                                             QWidget* parent)
    : TT_DialogForm(parent), m_analysis(analysis)
{
    setWindowTitle(QStringLiteral("查看销售单"));
    // The edits start without a parent; the dialog takes ownership when the field grid joins its
    // main layout below.
    const auto readOnly = [](const QString& text) {
        auto* edit = new QLineEdit(text);
        edit->setReadOnly(true);
        return edit;
    };
    CustName = readOnly(orderLines.text(u"Cust_Name"));
    OrderId = readOnly(orderLines.text(u"Sale_Order_ID"));
    SumMoney = readOnly(orderLines.text(u"Sale_Order_Sum_Money"));
    OrderDate = new TLQDateEdit;
    OrderDate->setDisplayFormat(QString::fromUtf8(TLQDateEdit::DisplayFormat));
    OrderDate->setCalendarPopup(true);
    // Text that does not match EditFormat, including an empty one, gives an invalid QDate, which
    // is passed on unchanged.
    OrderDate->setDateValue(QDate::fromString(orderLines.text(u"Sale_Order_Date"),
                                              QString::fromLatin1(TLQDateEdit::EditFormat)));
    OrderDate->setEnabled(false);
    Memo = new QTextEdit;
    Memo->setPlainText(orderLines.text(u"Sale_Order_Memo"));
    Memo->setReadOnly(true);
    Memo->setFixedHeight(60);
    Agio = new QSpinBox;
    // The range must be set before the value because QSpinBox clamps to it and stops at 99 by
    // default. With 0 to 100, a discount of 100 stays 100, while empty text converts to 0.
    Agio->setRange(0, 100);
    Agio->setReadOnly(true);
    Agio->setButtonSymbols(QAbstractSpinBox::NoButtons);
    Agio->setValue(orderLines.text(u"Sale_Order_Agio").toInt());

    auto* fields = new QGridLayout;
    fields->addWidget(captionLabel(QStringLiteral("Cust_Name")), 0, 0);
    fields->addWidget(CustName, 0, 1);
    fields->addWidget(captionLabel(QStringLiteral("Sale_Order_ID")), 0, 2);
    fields->addWidget(OrderId, 0, 3);
    fields->addWidget(captionLabel(QStringLiteral("Sale_Order_Date")), 1, 0);
    fields->addWidget(OrderDate, 1, 1);
    fields->addWidget(captionLabel(QStringLiteral("Sale_Order_Sum_Money")), 1, 2);
    fields->addWidget(SumMoney, 1, 3);
    fields->addWidget(captionLabel(QStringLiteral("Sale_Order_Agio")), 2, 0);
    fields->addWidget(Agio, 2, 1);
    fields->addWidget(captionLabel(QStringLiteral("Sale_Order_Memo")), 3, 0);
    fields->addWidget(Memo, 3, 1, 1, 3);

    DataSet* lines = EditorView::windowView(
        SalesAnalyseData::loadOrderLines(m_analysis, orderLines.text(u"Sale_Order_ID")), this);
    LineGrid = new TLQDBGrid;
    LineGrid->setColumns({{"Product_Name", QStringLiteral("产品名称"), 160},
                          {"Product_Unit", QStringLiteral("计量单位"), 70},
                          {"Product_Price", QStringLiteral("单价"), 80},
                          {"Sale_Order_Detail_Agio", QStringLiteral("折扣"), 60},
                          {"Sale_Order_Detail_Num", QStringLiteral("数量"), 70},
                          {"Sale_Order_Detail_Money", QStringLiteral("金额"), 90}});
    LineGrid->setDataSet(lines);
    LineGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* close = new QPushButton(QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    // Only the grid has a stretch factor, so it takes the extra height when the dialog grows.
    layout->addWidget(LineGrid, 1);
    layout->addLayout(buttons);
    resize(620, 420);
}

QLabel* TSaleOrderAnalyseForm::captionLabel(const QString& field)
{
    return new QLabel(m_analysis.client().fieldCaption(field));
}
