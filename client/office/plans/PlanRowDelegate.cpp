/*
 * Works out a style for each cell from its plan's state, end date and today's date, and applies it
 * just before the cell is painted.
 */
#include "PlanRowDelegate.h"

#include <DataSet.h>

PlanRowDelegate::PlanRowDelegate(const kestrel::DataSet& plans, std::function<QDate()> today,
                                 QObject* parent)
    : QStyledItemDelegate(parent), m_plans(plans), m_today(std::move(today))
{
}

PlanRules::RowStyle PlanRowDelegate::rowStyle(int row) const
{
    // An inactive data set or a row outside it counts as Normal, so textAt is not asked for a
    // missing record.
    if (!m_plans.isActive() || row < 0 || row >= m_plans.recordCount())
        return PlanRules::RowStyle::Normal;
    return PlanRules::PlanRowStyle(m_plans.textAt(row, m_plans.indexOf(u"Plan_WorkPlan_State")),
                                   m_plans.textAt(row, m_plans.indexOf(u"Plan_WorkPlan_EndTime")),
                                   m_today());
}

void PlanRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignLeft | Qt::AlignTop;
    switch (rowStyle(index.row())) {
    case PlanRules::RowStyle::Done:
        option->font.setStrikeOut(true);
        break;
    case PlanRules::RowStyle::Overdue:
        option->palette.setColor(QPalette::Text, Qt::red);
        // Selected cells are drawn with this colour, so an overdue plan stays red when selected.
        option->palette.setColor(QPalette::HighlightedText, Qt::red);
        break;
    case PlanRules::RowStyle::Normal:
        break;
    }
}
