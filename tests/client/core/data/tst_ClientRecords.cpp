/*
 * Checks the record rules that need no form and no service: counting up document numbers, turning
 * caption rows into a one-record data set, splitting and joining pushed messages, and building
 * deletion deltas from keys. Most rules are run from tables of rows whose _data method supplies
 * input and expected result, so a new case is usually a new row. The deletion rules share one
 * layout, in which groups, key fields and values are matched by index and the result is padded to
 * a fixed number of slots.
 */
#include "ClientError.h"
#include "ClientTestMain.h"
#include <TCommBlock.h>
#include "CustomCaptions.h"
#include "DeleteDeltas.h"
#include "DocumentNumber.h"

#include <DataSet.h>

using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

// Document numbers, captions, pushed-message blocks and deletions by key: the record rules
// of the client's data layer.
class TestClientRecords : public QObject
{
    Q_OBJECT

private slots:
    void documentNumbers_data();
    void documentNumbers();
    void captionsFromInfoRows();
    void commBlock_data();
    void commBlock();
    void deleteDeltasAcrossGroups();
    void deleteDeltasRefused_data();
    void deleteDeltasRefused();
};

void TestClientRecords::documentNumbers_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("number"); // empty: an error
    QTest::addColumn<QString>("error");
    const QString range = DocumentNumber::rangeErrorText();
    // Without a last number the count begins at 1, padded to the given length.
    QTest::newRow("first") << "XS" << 4 << ""
                           << "XS0001"
                           << "";
    QTest::newRow("next") << "XS" << 4 << "XS0041"
                          << "XS0042"
                          << "";
    // 999 plus 1 is 1000, which still fills exactly four digits.
    QTest::newRow("carry") << "XS" << 4 << "XS0999"
                           << "XS1000"
                           << "";
    // 10000 would need a fifth digit. The result is an error and no number, since a longer one
    // would break the fixed width.
    QTest::newRow("range exhausted") << "XS" << 4 << "XS9999"
                                     << "" << range;
    // The prefix is measured in characters, not bytes: two are cut off and 007 becomes 008.
    QTest::newRow("chinese prefix") << "销售" << 3 << "销售007"
                                    << "销售008"
                                    << "";
    QTest::newRow("empty prefix") << "" << 2 << ""
                                  << "01"
                                  << "";
    // The shortest range: 9 plus 1 no longer fits in one digit.
    QTest::newRow("length 1 to 9") << "A" << 1 << "A9"
                                   << "" << range;
}

void TestClientRecords::documentNumbers()
{
    QFETCH(QString, prefix);
    QFETCH(int, length);
    QFETCH(QString, last);
    QFETCH(QString, number);
    QFETCH(QString, error);
    const DocumentNumber::Result r = DocumentNumber::Next(prefix, length, last);
    // The result is either a number or an error, never both, so ok follows from whether a number
    // is expected.
    QCOMPARE(r.ok, !number.isEmpty());
    QCOMPARE(r.number, number);
    QCOMPARE(r.error, error);
}

void TestClientRecords::captionsFromInfoRows()
{
    DataSet info;
    info.setFields({DataField("db_info_id", FieldKind::Text, 36),
                    DataField("DB_Info_FieldName", FieldKind::Text, 50),
                    DataField("DB_Info_CurrentCaption", FieldKind::Text, 50)});
    info.open();
    info.appendRecord({"1", "Cust_Name", "客户名称"});
    // An empty caption still makes a field of its own, unlike the next row, which has no field
    // name and is dropped.
    info.appendRecord({"2", "Cust_Phone", ""});
    info.appendRecord({"3", "", "无名"});
    // Differs from the first row only in case, so it counts as a duplicate and the first caption
    // stays.
    info.appendRecord({"4", "cust_name", "重复"});
    DataSet captions;
    CustomCaptions::Build(
        CustomCaptions::entriesFrom(info, "DB_Info_FieldName", "DB_Info_CurrentCaption"), captions);
    // The result is a single record with one field per name: four rows give two fields, Cust_Name
    // and Cust_Phone.
    QCOMPARE(captions.recordCount(), 1);
    QCOMPARE(captions.fieldCount(), 2);
    QVERIFY(!captions.hasChanges());
    QCOMPARE(CustomCaptions::caption(captions, "Cust_Name"), QStringLiteral("客户名称"));
    QCOMPARE(CustomCaptions::caption(captions, "CUST_NAME"), QStringLiteral("客户名称"));
    // The field exists, so its empty caption is returned and not the fallback. The fallback is for
    // names without a field, as in the next check.
    QCOMPARE(CustomCaptions::caption(captions, "Cust_Phone", "x"), QString(""));
    QCOMPARE(CustomCaptions::caption(captions, "Cust_Fax", "Cust_Fax"), QStringLiteral("Cust_Fax"));

    // A rebuild replaces the old fields.
    info.clear();
    // The captions data set is reused, so fields left from the first build would show up in the
    // count of one.
    info.appendRecord({"9", "Product_Name", "商品"});
    CustomCaptions::Build(
        CustomCaptions::entriesFrom(info, "DB_Info_FieldName", "DB_Info_CurrentCaption"), captions);
    QCOMPARE(captions.fieldCount(), 1);
    QCOMPARE(CustomCaptions::caption(captions, "Product_Name"), QStringLiteral("商品"));
}

void TestClientRecords::commBlock_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("four") << "77^;&&;^张三^;&&;^pmx_Product^;&&;^李四,王五"
                          << QStringList{"77", "张三", "pmx_Product", "李四,王五"};
    // Blanks, tabs and line ends are cut from both ends of each piece, and an empty piece in the
    // middle keeps its place.
    QTest::newRow("trimmed") << " 0 ^;&&;^\tsrv\r\n^;&&;^^;&&;^a,b\n"
                             << QStringList{"0", "srv", "", "a,b"};
    // Absent pieces become empty texts, so a short message still decodes.
    QTest::newRow("missing pieces") << "79^;&&;^x" << QStringList{"79", "x", "", ""};
    // A fifth piece is dropped and not joined to the fourth.
    QTest::newRow("extra pieces") << "1^;&&;^2^;&&;^3^;&&;^4^;&&;^5"
                                  << QStringList{"1", "2", "3", "4"};
}

void TestClientRecords::commBlock()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    const kestrel::TCommBlock block = kestrel::TCommBlock::decode(text);
    QCOMPARE((QStringList{block.type, block.sender, block.text, block.recipients}), fields);
    // The round trip starts from the decoded block, not the text, because trimming and dropped
    // pieces mean the text need not come back unchanged.
    QCOMPARE(kestrel::TCommBlock::decode(block.encode()), block);
}

void TestClientRecords::deleteDeltasAcrossGroups()
{
    const DeleteDeltas d = DeleteDeltas::BuildDeleteDeltas(
        {"Customers,Cust_Keep", "Cust_Bond_Man"}, {"Cust_ID", "Cust_Bond_Man_ID"}, {"C-1", "B'7"});
    QCOMPARE(d.tableNames, QStringLiteral("Customers,Cust_Keep,Cust_Bond_Man"));
    QCOMPARE(d.keyFields, QStringLiteral("Cust_ID,Cust_ID,Cust_Bond_Man_ID"));
    QCOMPARE(d.deltas.size(), 36);
    // Three tables fill slots 0 to 2; the other 33 are present but hold no value.
    for (int i = 0; i < 36; ++i) {
        QCOMPARE(d.deltas[i].has_value(), i < 3);
    }
    QCOMPARE(d.deltas[0]->rowCount(), 1);
    QCOMPARE(d.deltas[1]->keyValue(0, u"Cust_ID").toString(), QStringLiteral("C-1"));
    // The apostrophe stays as it is, since the key travels as a value and not as part of a
    // statement.
    QCOMPARE(d.deltas[2]->keyValue(0, u"Cust_Bond_Man_ID").toString(), QStringLiteral("B'7"));
    QCOMPARE(d.deltas[2]->row(0).kind, kestrel::ChangeKind::Deleted);
}

void TestClientRecords::deleteDeltasRefused_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    QStringList many;
    // 37 names, one more than there are slots.
    for (int i = 0; i < 37; ++i) {
        many << QStringLiteral("T%1").arg(i);
    }
    QTest::newRow("37 tables") << QStringList{many.join(',')} << QStringList{"K"}
                               << QStringList{"v"};
    // Two groups and two values but one key field: the lists can no longer be matched by index.
    QTest::newRow("lists differ") << QStringList{"A", "B"} << QStringList{"K"}
                                  << QStringList{"v", "w"};
    // Only blanks around a comma, so the group names no table at all.
    QTest::newRow("empty group") << QStringList{" , "} << QStringList{"K"} << QStringList{"v"};
}

void TestClientRecords::deleteDeltasRefused()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    QVERIFY_THROWS_EXCEPTION(ClientError, DeleteDeltas::BuildDeleteDeltas(groups, keys, values));
}

KESTREL_CLIENT_TEST_MAIN(TestClientRecords)
#include "tst_ClientRecords.moc"
