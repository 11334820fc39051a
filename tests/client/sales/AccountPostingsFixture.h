#pragma once

// Expense postings of the three accounting packages, the same figures in each kind's table:
// four expense postings (accounts 550xx, or 56xx for kind 3, which the prefix "550" would miss) and
// one receivables posting that the expense prefix leaves out. December's posting lies outside the
// first quarter.

#include <QString>
#include <QStringList>

namespace accountfixture {

// The insert of the kind's fixture rows.
inline QString insertRows(int kind)
{
    const QStringList rows{"'G1', '%1', '差旅费', '甲公司', '销售部', '张三', 300, '2026-01-10'",
                           "'G2', '%2', '餐费', '乙公司', '销售部', '李四', 100, '2026-02-15'",
                           "'G3', '%1', '差旅费', '乙公司', '技术部', '王五', 100, '2026-03-20'",
                           "'G4', '%3', '应收账款', '甲公司', '销售部', '张三', 999, '2026-01-10'",
                           "'G5', '%2', '餐费', 'O''Brien', '销售部', '张三', 500, '2025-12-31'"};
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
               "FEmplName, FDebit, FDate) values " +
               values;
    case 2:
        return "insert into Kis_VoucherEntry (Kis_VoucherEntry_ID, FAcctID, FAcctName, "
               "FCustName, FDeptName, FEmplName, FAmount, FDate) values " +
               values;
    default:
        return "insert into GL_Accvouch (GL_Accvouch_ID, ccode, FAcctName, FCustName, "
               "FDeptName, FEmplName, md, dbill_date) values " +
               values;
    }
}

} // namespace accountfixture
