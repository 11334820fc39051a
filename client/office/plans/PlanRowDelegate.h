#pragma once

#include "PlanRules.h"

#include <QStyledItemDelegate>

#include <functional>

namespace kestrel {
class DataSet;
}

// Draws every cell of a plan row by the row's style: done plans struck out, overdue ones
// red, the text at the cell's top-left corner.
class PlanRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    PlanRowDelegate(const kestrel::DataSet& plans, std::function<QDate()> today,
                    QObject* parent = nullptr);

    PlanRules::RowStyle rowStyle(int row) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const kestrel::DataSet& m_plans;
    std::function<QDate()> m_today;
};
