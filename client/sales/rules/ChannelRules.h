#pragma once

#include "AnalyseRules.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace kestrel {
class DataSet;
}

// The sales-channel analysis apart from its window: the classification list and the
// grouping name each item sends, the follow-up page's own conditions, the month grouping
// and the ratio column of the classification grid.
namespace ChannelRules {

// One item of the classification list ("分类选项：") and the name it groups by.
struct ClassItem
{
    QString caption;
    QString groupField;
};
// In list order; a choice maps to its grouping name by its place in the list.
QList<ClassItem> classItems();

// The grouping of the trend page: the year and month of the registration date, in the text
// of the database kind (0: SQLite file).
QString monthGroup(int dbKind);

// The follow-up page's lists; "[全部]" adds no condition.
struct FollowUpFilter
{
    QString contactWay;
    QString contactNature;
    QString followUpPerson;
};
// Appends the follow-up page's conditions after the base's.
void appendFollowUp(AnalyseRules::Conditions& conditions, const FollowUpFilter& filter);

// The name of the computed ratio column of the classification page.
QString ratioField(); // "GroupRatio"
// count (0 when empty) as a share of sum, "0.00" + "%"; "0.00%" when sum is 0.
QString ratioText(const QVariant& count, double sum);
// target becomes result's rows with the ratio column added: each row's GroupCount as a
// share of the sum of GroupCount over all rows (the grid's footer).
void withRatios(const kestrel::DataSet& result, kestrel::DataSet& target);

} // namespace ChannelRules
