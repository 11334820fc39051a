#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

// The cells of an order's lines grid: only the listed fields take input, and a negative
// gross profit shows on red (a yellow text while the cell has the focus). Painting is
// otherwise the grid's own delegate's.
class OrderLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    OrderLineDelegate(QAbstractItemDelegate* gridDelegate, QStringList editableFields,
                      QString profitField, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    static QString fieldOf(const QModelIndex& index);
    bool isEditable(const QModelIndex& index) const;

private:
    QAbstractItemDelegate* m_grid;
    QStringList m_editable;
    QString m_profit;
};
