/*
 * Ties both the editing and the look of an order line's cell to the field its column shows, not to
 * a column number. Opening an editor and painting both start from the field name in the model's
 * header: the first looks it up in a list, the second compares it with one profit field. Whatever
 * is not special is passed on, editors to Qt's styled delegate and painting to the delegate given
 * at construction.
 */
#include "OrderLineDelegate.h"

#include <DataSet.h>
#include <DataSetModel.h>

#include <QPainter>

OrderLineDelegate::OrderLineDelegate(QAbstractItemDelegate* gridDelegate,
                                     QStringList editableFields, QString profitField,
                                     QObject* parent)
    : QStyledItemDelegate(parent), m_grid(gridDelegate), m_editable(std::move(editableFields)),
      m_profit(std::move(profitField))
{
}

QString OrderLineDelegate::fieldOf(const QModelIndex& index)
{
    return index.model()
        ->headerData(index.column(), Qt::Horizontal, kestrel::DataSetModel::FieldNameRole)
        .toString();
}

bool OrderLineDelegate::isEditable(const QModelIndex& index) const
{
    return m_editable.contains(fieldOf(index), Qt::CaseInsensitive);
}

QWidget* OrderLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    // A null editor tells the view that the cell cannot be edited, so no editor opens.
    if (!isEditable(index))
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void OrderLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    const bool negative = fieldOf(index).compare(m_profit, Qt::CaseInsensitive) == 0 &&
                          !value.isNull() && value.toDouble() < 0;
    if (!negative) {
        m_grid->paint(painter, option, index);
        return;
    }
    painter->fillRect(option.rect, Qt::red);
    painter->setPen(option.state.testFlag(QStyle::State_HasFocus) ? Qt::yellow : Qt::black);
    painter->drawText(option.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight,
                      index.data(Qt::DisplayRole).toString());
}
