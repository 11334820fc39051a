#pragma once

// Postings of the three accounting packages, the same figures in each kind's table: four
// expense postings (accounts 550xx, or 56xx for kind 3, which the prefix "550" would miss),
// two receivable postings (1131x) with part of each received, and one receivable posting
// (11302) that only the prefix "113" of kind 3 reads. December's posting lies outside the
// first quarter.

#include <QString>
#include <QStringList>

namespace accountfixture {

// The insert of the kind's fixture rows.
inline QString insertRows(int kind)
{
    const QStringList rows{
        "'G1', '%1', '差旅费', '甲公司', '销售部', '张三', 300, 0, '2026-01-10'",
        "'G2', '%2', '餐费', '乙公司', '销售部', '李四', 100, 0, '2026-02-15'",
        "'G3', '%1', '差旅费', '乙公司', '技术部', '王五', 100, 0, '2026-03-20'",
        "'G4', '%3', '应收账款', '甲公司', '销售部', '张三', 600, 200, '2026-01-10'",
        "'G5', '%2', '餐费', 'O''Brien', '销售部', '张三', 500, 0, '2025-12-31'",
        "'G6', '11312', '其他应收款', '乙公司', '技术部', '王五', 400, 100, '2026-02-20'",
        "'G7', '11302', '预付账款', '丙公司', '技术部', '王五', 250, 0, '2026-03-05'"};
    QString values;
    for (const QString& row : rows) {
        QString r = row;
        r.replace(QStringLiteral("%1"),
                  kind == 3 ? QStringLiteral("5601") : QStringLiteral("55001"))
            .replace(QStringLiteral("%2"),
                     kind == 3 ? QStringLiteral("5602") : QStringLiteral("55002"))
            .replace(QStringLiteral("%3"), QStringLiteral("1131"));
        values += (values.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1Char('(') + r +
                  QLatin1Char(')');
    }
    switch (kind) {
    case 1:
        return "insert into Kis_Glvch (Kis_Glvch_ID, FAcctID, FAcctName, FCustName, FDeptName, "
               "FEmplName, FDebit, FCredit, FDate) values " +
               values;
    case 2:
        return "insert into Kis_VoucherEntry (Kis_VoucherEntry_ID, FAcctID, FAcctName, "
               "FCustName, FDeptName, FEmplName, FAmount, FCredit, FDate) values " +
               values;
    default:
        return "insert into GL_Accvouch (GL_Accvouch_ID, ccode, FAcctName, FCustName, "
               "FDeptName, FEmplName, md, mc, dbill_date) values " +
               values;
    }
}

// The receivable postings the load brings, by account name ("name|due|share"), and the
// footer totals of the detail table (due, received, outstanding).
inline QStringList receivableGroups(int kind)
{
    if (kind == 3)
        return {"应收账款|600|48.00", "其他应收款|400|32.00", "预付账款|250|20.00"};
    return {"应收账款|600|60.00", "其他应收款|400|40.00"};
}

inline QStringList receivableTotals(int kind)
{
    if (kind == 3)
        return {"1250.00", "300.00", "950.00"};
    return {"1000.00", "300.00", "700.00"};
}

} // namespace accountfixture
