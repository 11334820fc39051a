/*
 * Lets the user edit an order print template in text boxes and tables and save it to a file. The
 * constructor copies the template into the widgets, which hold the working state from then on; a
 * new template is read back from them only when saving. Saving runs from the file dialog to the
 * write and then to the registration of the path, each step depending on the one before.
 */
#include "OrderDesigner.h"

#include "ClientDialogs.h"
#include "OrderPrintSetup.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Returns the trimmed text of a cell. A cell that was never filled has no item, as in a freshly
// inserted row, and reads as an empty string.
QString cell(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

TOrderDesignerForm::TOrderDesignerForm(TDM_ClientForm& client, OrderTemplate layout,
                                       QWidget* parent)
    : TT_RootForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("OrderDesignerForm"));
    setWindowTitle(QStringLiteral("打印模板"));
    resize(760, 620);
    auto* layout_ = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_title = new QLineEdit(layout.title, this);
    m_pageLine = new QLineEdit(layout.pageLine, this);
    form->addRow(QStringLiteral("标题："), m_title);
    form->addRow(QStringLiteral("页码行："), m_pageLine);
    layout_->addLayout(form);
    layout_->addWidget(new QLabel(QStringLiteral("表头项目（标题、变量）："), this));
    m_head = itemTable(layout.head, this);
    layout_->addWidget(m_head);
    layout_->addWidget(
        new QLabel(QStringLiteral("明细列（标题、字段、格式、合计、宽度）："), this));
    m_columns = new QTableWidget(int(layout.columns.size()), 5, this);
    m_columns->setHorizontalHeaderLabels({QStringLiteral("标题"), QStringLiteral("字段"),
                                          QStringLiteral("格式"), QStringLiteral("合计"),
                                          QStringLiteral("宽度")});
    // The order of these texts sets the column numbers, 0 for the caption to 4 for the width, and
    // edited() reads the cells back by the same numbers.
    for (int row = 0; row < layout.columns.size(); ++row) {
        const OrderTemplate::Column& c = layout.columns[row];
        const QStringList texts{c.caption, c.field, c.format, c.total, QString::number(c.width)};
        for (int col = 0; col < texts.size(); ++col)
            m_columns->setItem(row, col, new QTableWidgetItem(texts[col]));
    }
    m_columns->horizontalHeader()->setStretchLastSection(true);
    layout_->addWidget(m_columns, 1);
    layout_->addWidget(new QLabel(QStringLiteral("表尾项目（标题、变量）："), this));
    m_foot = itemTable(layout.foot, this);
    layout_->addWidget(m_foot);
    auto* bar = new QHBoxLayout;
    auto* addColumn = new QPushButton(QStringLiteral("添加列"), this);
    auto* removeColumn = new QPushButton(QStringLiteral("删除列"), this);
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    bar->addWidget(addColumn);
    bar->addWidget(removeColumn);
    bar->addStretch();
    bar->addWidget(save);
    bar->addWidget(close);
    layout_->addLayout(bar);
    // Appends a row without items; it stays out of the template until a caption or field is typed
    // in.
    connect(addColumn, &QPushButton::clicked, this,
            [this] { m_columns->insertRow(m_columns->rowCount()); });
    connect(removeColumn, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no cell is current, and then nothing is removed.
        if (m_columns->currentRow() >= 0)
            m_columns->removeRow(m_columns->currentRow());
    });
    connect(save, &QPushButton::clicked, this, [this] { frDesigner1SaveReport(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds a caption and variable table with one row per item. The add and remove buttons work on
// the columns table only, so the row count here stays as loaded.
QTableWidget* TOrderDesignerForm::itemTable(const QList<OrderTemplate::Item>& items,
                                            QWidget* parent)
{
    auto* table = new QTableWidget(int(items.size()), 2, parent);
    table->setHorizontalHeaderLabels({QStringLiteral("标题"), QStringLiteral("变量")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMaximumHeight(150);
    for (int row = 0; row < items.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(items[row].caption));
        table->setItem(row, 1, new QTableWidgetItem(items[row].variable));
    }
    return table;
}

// Reads the rows back in table order and drops those with both cells blank, so clearing both cells
// of a row deletes that item from the saved template.
QList<OrderTemplate::Item> TOrderDesignerForm::itemsOf(const QTableWidget* table)
{
    QList<OrderTemplate::Item> items;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!cell(table, row, 0).isEmpty() || !cell(table, row, 1).isEmpty())
            items.append({cell(table, row, 0), cell(table, row, 1)});
    }
    return items;
}

OrderTemplate TOrderDesignerForm::edited() const
{
    OrderTemplate t;
    t.title = m_title->text();
    t.pageLine = m_pageLine->text();
    t.head = itemsOf(m_head);
    t.foot = itemsOf(m_foot);
    for (int row = 0; row < m_columns->rowCount(); ++row) {
        // Caption and field decide whether a row counts; one with only a format, total or width is
        // skipped.
        if (cell(m_columns, row, 0).isEmpty() && cell(m_columns, row, 1).isEmpty())
            continue;
        bool ok = false;
        const int width = cell(m_columns, row, 4).toInt(&ok);
        // A width must parse as a whole number above zero, otherwise 60 is used: "80" gives 80,
        // while "", "abc", "0" and "-5" each give 60.
        t.columns.append({cell(m_columns, row, 0), cell(m_columns, row, 1), cell(m_columns, row, 2),
                          cell(m_columns, row, 3), ok && width > 0 ? width : 60});
    }
    return t;
}

void TOrderDesignerForm::frDesigner1SaveReport()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存"),
                                                      OrderPrintSetup::saveFolder(m_client),
                                                      QStringLiteral("打印模板(*.frf)"));
    // An empty path means the dialog was cancelled. The result of saveAs can be ignored here
    // because it reports its own errors.
    if (!path.isEmpty())
        saveAs(path);
}

bool TOrderDesignerForm::saveAs(QString path)
{
    // The check ignores case: "a.FRF" is kept, "order" becomes "order.frf" and "order.txt" becomes
    // "order.txt.frf".
    if (!path.endsWith(QStringLiteral(".frf"), Qt::CaseInsensitive))
        path += QStringLiteral(".frf");
    QString error;
    // The path is recorded only after the file was written, so a failed write leaves the recorded
    // template alone. If the recording fails, the result is false although the file already
    // exists.
    if (!edited().save(path, &error) || !OrderPrintSetup::setTemplatePath(m_client, path, &error)) {
        ClientDialogs::ErrorDialog(error);
        return false;
    }
    return true;
}
