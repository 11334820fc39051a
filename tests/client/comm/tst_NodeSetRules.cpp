// The checks of the automatic-SMS rule editors as plain functions.
#include "NodeSetRules.h"

#include <QTest>

using NodeSetRules::RuleEntry;
using NodeSetRules::RuleField;

// QtTest stores the values of a column as QVariant, so the enum must be a known metatype before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(RuleField)

namespace {
// Puts the field name in brackets in place of a caption, so an expected message shows exactly
// which field the check asked for.
QString captionOf(const QString& field)
{
    return QLatin1Char('[') + field + QLatin1Char(']');
}

// The values are matched to the members of RuleEntry by position, so their order must follow its
// declaration. The date stays empty because a birthday rule does not need one.
RuleEntry validRule()
{
    return {QStringLiteral("生日祝福"),
            QStringLiteral("联系人生日"),
            QString(),
            QStringLiteral("0"),
            QStringLiteral("T1"),
            QStringLiteral("09:30"),
            QStringLiteral("祝<<联系人姓名>>生日快乐")};
}
} // namespace

class TestNodeSetRules : public QObject
{
    Q_OBJECT
private slots:
    void ruleChecks_data();
    void ruleChecks();
    void categoryChecks_data();
    void categoryChecks();
    void placeholdersAppendInOrder();
    void deleteRefusedWithRulesOrChildren();
    void newRuleTimeIsTheServers();
};

void TestNodeSetRules::ruleChecks_data()
{
    // "field" names the entry that the test changes and "value" is its new content; an empty field
    // leaves the valid rule as it is.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<RuleField>("failing");
    QTest::addColumn<QString>("message");
    QTest::newRow("valid") << ""
                           << "" << RuleField::None << "";
    // Spaces alone count as blank.
    QTest::newRow("blank name") << "name"
                                << "  " << RuleField::Name << "请输入[NodeSet_Detail_Name]";
    QTest::newRow("no kind") << "dateType"
                             << "" << RuleField::DateType << "请输入[NodeSet_Detail_Date]";
    QTest::newRow("fixed date missing") << "fixed"
                                        << "" << RuleField::Date << "请输入指定日期";
    // 1899-12-30 is treated as no date, so this row expects the same answer as the empty value
    // above.
    QTest::newRow("fixed date empty edit") << "fixed"
                                           << "1899-12-30" << RuleField::Date << "请输入指定日期";
    QTest::newRow("fixed date given") << "fixed"
                                      << "2026-05-01" << RuleField::None << "";
    // Empty is refused, while the "0" of the valid rule passes: zero is a value, not a missing
    // one.
    QTest::newRow("blank count") << "dateNum"
                                 << "" << RuleField::DateNum << "请输入[NodeSet_Detail_DateNum]";
    QTest::newRow("no category") << "typeId"
                                 << "" << RuleField::Type << "请输入[NodeSet_Type_Name]";
    QTest::newRow("hour 25") << "time"
                             << "25:00" << RuleField::Time << "时间的格式不正确，请检查！";
    // One past the last valid minute, 59.
    QTest::newRow("minute 60") << "time"
                               << "10:60" << RuleField::Time << "时间的格式不正确，请检查！";
    QTest::newRow("half-typed time") << "time"
                                     << " 9:" << RuleField::Time << "时间的格式不正确，请检查！";
    // A space in place of the first hour digit is accepted, unlike the row above, where the
    // minutes are missing.
    QTest::newRow("one-digit hour") << "time"
                                    << " 9:05" << RuleField::None << "";
    // A line break alone does not count as a template.
    QTest::newRow("blank template") << "context"
                                    << "\n"
                                    << RuleField::Context << "请输入[NodeSet_Detail_Context]";
}

void TestNodeSetRules::ruleChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(RuleField, failing);
    QFETCH(QString, message);
    // Starting from a valid rule leaves one thing wrong per row, so the expected field does not
    // depend on the order of the checks.
    RuleEntry entry = validRule();
    if (field == "name")
        entry.name = value;
    else if (field == "dateType")
        entry.dateType = value;
    else if (field == "fixed") {
        // Two entries change here, since the date is required just for this date type; with the
        // birthday type an empty date passes.
        entry.dateType = NodeSetRules::fixedDateType();
        entry.date = value;
    } else if (field == "dateNum")
        entry.dateNum = value;
    else if (field == "typeId")
        entry.typeId = value;
    else if (field == "time")
        entry.time = value;
    else if (field == "context")
        entry.context = value;
    const auto problem = NodeSetRules::checkRule(entry, captionOf);
    QCOMPARE(problem.field, failing);
    QCOMPARE(problem.message, message);
}

void TestNodeSetRules::categoryChecks_data()
{
    QTest::addColumn<QString>("name");
    // The number of other categories with this name is counted by the caller; the check itself
    // reads no data.
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<QString>("message");
    // An empty message means that the name is accepted.
    QTest::newRow("new name") << "节日" << 0 << "";
    QTest::newRow("blank") << " " << 0 << "请输入[NodeSet_Type_Name]";
    QTest::newRow("taken elsewhere")
        << "节日" << 1 << "[NodeSet_Type_Name]\"节日\"已经存在,请检查！";
}

void TestNodeSetRules::categoryChecks()
{
    QFETCH(QString, name);
    QFETCH(int, duplicates);
    QFETCH(QString, message);
    QCOMPARE(NodeSetRules::checkCategory(name, duplicates, captionOf), message);
}

void TestNodeSetRules::placeholdersAppendInOrder()
{
    // Each result is the input of the next call, so the placeholders must land at the end of the
    // text, in the order chosen and without a separator.
    QString text = QStringLiteral("您好");
    text = NodeSetRules::appendPlaceholder(text, QStringLiteral("客户名称"));
    text = NodeSetRules::appendPlaceholder(text, QStringLiteral("联系人姓名"));
    // The title entry adds nothing.
    text = NodeSetRules::appendPlaceholder(text, QStringLiteral("添加系统数据参数"));
    QCOMPARE(text, QStringLiteral("您好<<客户名称>><<联系人姓名>>"));
}

void TestNodeSetRules::deleteRefusedWithRulesOrChildren()
{
    const QString refusal = QStringLiteral("该智能短信类别还有记录，不能删除！");
    // An empty answer allows the delete. One count above zero is enough to refuse it, whichever of
    // the two it is.
    QCOMPARE(NodeSetRules::deleteCategoryRefusal(0, 0), QString());
    QCOMPARE(NodeSetRules::deleteCategoryRefusal(2, 0), refusal);
    QCOMPARE(NodeSetRules::deleteCategoryRefusal(0, 1), refusal);
}

void TestNodeSetRules::newRuleTimeIsTheServers()
{
    // Seconds are cut off, not rounded: 22:40:59 gives 22:40.
    QCOMPARE(NodeSetRules::newRuleTime(QDateTime(QDate(2026, 3, 1), QTime(22, 40, 59))),
             QStringLiteral("22:40"));
    // The hour is padded to two digits. The time comes in as an argument, so the result does not
    // depend on the clock of the machine.
    QCOMPARE(NodeSetRules::newRuleTime(QDateTime(QDate(2026, 3, 1), QTime(7, 5))),
             QStringLiteral("07:05"));
    // "-1" is the parent of a top-level category. With false the given id is ignored; with true it
    // becomes the parent.
    QCOMPARE(NodeSetRules::parentOfNew(false, QStringLiteral("T1")), QStringLiteral("-1"));
    QCOMPARE(NodeSetRules::parentOfNew(true, QStringLiteral("T1")), QStringLiteral("T1"));
}

QTEST_GUILESS_MAIN(TestNodeSetRules)
#include "tst_NodeSetRules.moc"
