/*
 * Provides the customer data that tests share. Filling a set defines the fields, opens it, appends
 * four records, merges the change log and returns to the first record, so a test starts with no
 * pending changes and a known position. Column contents can then be read back as a list of texts.
 */
#pragma once

#include "DataSet.h"

#include <QDateTime>

namespace fixtures {

using namespace kestrel;

// Customers with one field of every kind the windows use most.
inline QList<DataField> customerFields()
{
    return {
        DataField(QStringLiteral("Cust_ID"), FieldKind::Text, 50),
        DataField(QStringLiteral("Cust_Name"), FieldKind::Text, 100, QStringLiteral("客户名称")),
        DataField(QStringLiteral("Cust_Level"), FieldKind::Integer),
        DataField(QStringLiteral("Cust_Money"), FieldKind::Currency),
        DataField(QStringLiteral("Cust_IsVip"), FieldKind::Boolean),
        DataField(QStringLiteral("Cust_Memo"), FieldKind::Memo),
    };
}

inline void fillCustomers(DataSet& ds)
{
    ds.setFields(customerFields());
    ds.open();
    ds.appendRecord({"c1", "北京远航", 3, 100.5, true, "老客户"});
    ds.appendRecord({"c2", "上海星辰", 1, 20.0, false, QVariant()});
    // The empty memo here and the NULL memo above are different values that must not be mixed up.
    ds.appendRecord({"c3", "abc", 2, QVariant(), QVariant(), ""});
    ds.appendRecord({"c4", "ABD", 2, 7.25, true, "x"});
    // Without this the four appended records would count as changes of the test.
    ds.mergeChangeLog();
    ds.first();
}

inline QStringList column(DataSet& ds, const QString& field)
{
    QStringList out;
    for (int row = 0; row < ds.recordCount(); ++row)
        out << ds.textAt(row, ds.indexOf(field));
    return out;
}

} // namespace fixtures
