/*
 * Builds an open, in-memory data set of four customers and hands its ownership to the caller. The
 * fields are defined before opening, the rows appended after it, and the cursor ends on the first
 * row.
 */
#pragma once

#include "DataSet.h"

#include <QDateTime>
#include <memory>

// A small customer list as the list windows hold them: text, integer, boolean, memo,
// money and date fields.
inline std::unique_ptr<kestrel::DataSet> makeCustomerDataSet()
{
    using kestrel::DataField;
    using kestrel::FieldKind;
    auto ds = std::make_unique<kestrel::DataSet>();
    ds->setFields(
        {DataField(QStringLiteral("Cust_ID"), FieldKind::Text, 36),
         DataField(QStringLiteral("Cust_Name"), FieldKind::Text, 100, QStringLiteral("客户名称")),
         DataField(QStringLiteral("Cust_Grade"), FieldKind::Integer, 0, QStringLiteral("等级")),
         DataField(QStringLiteral("Cust_IsVip"), FieldKind::Boolean, 0, QStringLiteral("重要客户")),
         DataField(QStringLiteral("Cust_Memo"), FieldKind::Memo, 0, QStringLiteral("备注")),
         DataField(QStringLiteral("Cust_Credit"), FieldKind::Currency, 0,
                   QStringLiteral("信用额度")),
         DataField(QStringLiteral("Cust_Date"), FieldKind::DateTime, 0,
                   QStringLiteral("建档日期"))});
    ds->open();
    const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
    // Values follow the field order above. The grades 3, 12, 7 and 1 sort differently as numbers
    // (1, 3, 7, 12) and as text (1, 12, 3, 7).
    ds->appendRecord({"c1", QStringLiteral("北京华信公司"), 3, true, "a", 100.0, day});
    ds->appendRecord({"c2", QStringLiteral("上海Beijing Road商行"), 12, false, "b", 50.5, day});
    ds->appendRecord({"c3", QStringLiteral("天津港务"), 7, true, "c", 0.0, day});
    // The null memo gives tests an empty cell beside the filled ones.
    ds->appendRecord({"c4", QStringLiteral("北京东方"), 1, false, QVariant(), 10.0, day});
    ds->mergeChangeLog();
    ds->first();
    return ds;
}
