/*
 * Pins down which client-supplied texts QueryRequestCheck lets into a query, and which SQL
 * DeltaStatements builds from a set of row changes. The request tests are tables: a _data slot
 * fills rows of input and expected verdict, and the slot of the same name runs each row through
 * the check. Refused rows often sit beside an accepted one that differs in a single detail, so a
 * rule that becomes looser or stricter fails by row name. The delta tests share one field layout
 * and one column list, and compare exact statement text and bind values. Nothing here opens a
 * database; SQL is only compared as text.
 */
#include <AnalyseRawForms.h>
#include <DataOpsError.h>
#include <DeltaStatements.h>
#include <QueryRequestCheck.h>
#include <RawConditionForms.h>
#include <SqlIdentifiers.h>

#include <QRegularExpression>
#include <QTest>

using namespace kestrel;

// QFETCH and addColumn carry a request through Qt's meta-type system, which needs this
// declaration. It has to stand at global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(kestrel::NamedQueryRequest)

namespace {
// The columns DeltaStatements may write to. Other_Table_Field is missing on purpose of the tests:
// a delta field outside this list must not reach the SQL. Sys_ID is listed, yet the expected
// statements leave it out even when it is inserted or changed.
const QStringList kColumns{QStringLiteral("Cust_ID"), QStringLiteral("Cust_Name"),
                           QStringLiteral("Cust_Memo"), QStringLiteral("Sys_ID")};

// The field order fixes the meaning of every row below: values, change marks and new values are
// lists of five, matched by position. The key is spelled cust_id here and Cust_ID in kColumns, so
// the tests also need names to match without regard to letter case.
DataDelta customerDelta()
{
    return DataDelta({DataField(QStringLiteral("cust_id"), FieldKind::Text, 50),
                      DataField(QStringLiteral("Cust_Name"), FieldKind::Text, 100),
                      DataField(QStringLiteral("Cust_Memo"), FieldKind::Memo),
                      DataField(QStringLiteral("Other_Table_Field"), FieldKind::Text, 10),
                      DataField(QStringLiteral("Sys_ID"), FieldKind::Integer)});
}

// Short names keep a row's five marks readable on one line: U keeps the field out of the update, S
// takes its value from the row's third list, N writes null.
const auto U = FieldChange::Unchanged;
const auto S = FieldChange::SetValue;
const auto N = FieldChange::SetNull;
} // namespace

// Qt Test runs the private slots in the order declared and calls a slot's _data partner first. The
// pairing goes by name alone, so both must be renamed together.
class TestDataOpsChecks : public QObject
{
    Q_OBJECT
private slots:
    void identifiers_data();
    void identifiers();
    void inLists_data();
    void inLists();
    void dateLiterals_data();
    void dateLiterals();
    void requests_data();
    void requests();
    void composedSubSelects_data();
    void composedSubSelects();
    void analyseForms_data();
    void analyseForms();
    void qualifiedRawIdentifiers_data();
    void qualifiedRawIdentifiers();
    void nullOnlyChangeSetsThatFieldOnly();
    void changeOfForeignColumnsOnlyGivesNothing();
    void insertChangeDeleteInDeltaOrder();
    void emptyKeyOfDeletedRowIsRefused();
    void matchedOriginalAsStored_data();
    void matchedOriginalAsStored();
};

// Each text gets two verdicts, because a plain name also counts as qualified, while a qualified
// one may hold one dot and then is no longer plain.
void TestDataOpsChecks::identifiers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("qualified");
    QTest::newRow("plain") << "Cust_Name" << true << true;
    QTest::newRow("underscore first") << "_x1" << true << true;
    QTest::newRow("digit first") << "1abc" << false << false;
    // The row where the two verdicts differ; without it both functions could share one rule
    // unnoticed.
    QTest::newRow("qualified") << "Cust.Cust_Name" << false << true;
    QTest::newRow("two dots") << "a.b.c" << false << false;
    QTest::newRow("blank") << "Cust Name" << false << false;
    QTest::newRow("injection") << "Cust;drop table x" << false << false;
    QTest::newRow("quote") << "a'b" << false << false;
    // Letters outside ASCII are refused, so the rule can't be replaced by a general Unicode letter
    // test.
    QTest::newRow("non-ascii") << QStringLiteral("客户") << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestDataOpsChecks::identifiers()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    QFETCH(bool, qualified);
    QCOMPARE(SqlIdentifiers::isPlain(text), plain);
    QCOMPARE(SqlIdentifiers::isQualified(text), qualified);
}

// The accepted form is one or more quoted literals or numbers separated by commas, the text that
// goes between the brackets of an in condition.
void TestDataOpsChecks::inLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("literals") << "'a','b'" << true;
    // A doubled quote belongs to the literal: 'O''Brien' is one item, and the comma after it
    // starts the second.
    QTest::newRow("doubled quote") << "'O''Brien', 'x'" << true;
    QTest::newRow("numbers") << "1, 2.5,-3" << true;
    QTest::newRow("mixed") << "'a',2" << true;
    QTest::newRow("empty-list id") << "'{83087C91-E0BA-4F32-8BB2-9E291413ECDA}'" << true;
    // An empty list is refused, as "in ()" is not valid standard SQL; a list needs at least one
    // item.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("trailing comma") << "'a'," << false;
    QTest::newRow("broken quote") << "'a','b" << false;
    // After the literal 'a' comes a bracket instead of a comma. Pasted into in (...), it would
    // close the list and add a condition of its own.
    QTest::newRow("injected") << "'a') or (1=1" << false;
    QTest::newRow("subselect") << "select Cust_ID from Customer" << false;
    QTest::newRow("comment") << "'a'--" << false;
    QTest::newRow("bare word") << "a" << false;
}

void TestDataOpsChecks::inLists()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(QueryRequestCheck::isInList(text), ok);
}

// The quotes are part of the text under test, since a raw date is put into the SQL as it stands.
void TestDataOpsChecks::dateLiterals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("date") << "'2024-02-29'" << true;
    QTest::newRow("date-time") << "'2024-02-29 13:05:00'" << true;
    QTest::newRow("minutes") << "'2024-02-29 13:05'" << true;
    // The shape is right but 2023 is no leap year, so the check must consult the calendar;
    // 2024-02-29 above passes for the same reason.
    QTest::newRow("impossible") << "'2023-02-29'" << false;
    QTest::newRow("unquoted") << "2024-02-29" << false;
    QTest::newRow("access form") << "#2024-02-29#" << false;
    QTest::newRow("injected") << "'2024-01-01' or 1=1" << false;
}

void TestDataOpsChecks::dateLiterals()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(QueryRequestCheck::isDateLiteral(text), ok);
}

void TestDataOpsChecks::requests_data()
{
    QTest::addColumn<NamedQueryRequest>("request");
    QTest::addColumn<bool>("ok");
    // Fields and names are comma-separated strings, each matched by position with its own value
    // list. Leaving out the last two arguments gives a request with conditions alone.
    auto req = [](QString fields, QVariantList values, QString names = {},
                  QVariantList params = {}) {
        return NamedQueryRequest{QStringLiteral("q"), fields, values, names, params};
    };
    // Without an "in" or "#" ending, the value may hold any text, quotes included; what is checked
    // is the field entry with its % marks and comparison sign.
    QTest::newRow("plain conditions")
        << req("Cust.Cust_Name,%Cust_Memo%,Cust_Count>=", {"x' or '1'='1", "y", 3}) << true;
    QTest::newRow("in list") << req("Cust_IDin", {"'a','b'"}) << true;
    QTest::newRow("not in list") << req("Cust_ID not in", {"'a'"}) << true;
    QTest::newRow("injected in list") << req("Cust_IDin", {"'a') or (1=1"}) << false;
    // A number under an in entry need not be text: 5 is a list of one.
    QTest::newRow("number in") << req("Cust_IDin", {5}) << true;
    QTest::newRow("raw date") << req("Cust_Date>=#", {"'2024-01-01'"}) << true;
    // The # ending admits a date literal but not a free sub-select. The sub-selects that do pass
    // are covered by composedSubSelects.
    QTest::newRow("raw subselect")
        << req("Cust_Area in#", {"(select Base_Cust_Area_ID from Base_Cust_Area)"}) << false;
    QTest::newRow("raw injected") << req("Cust_Date>=#", {"'2024-01-01' or 1=1"}) << false;
    QTest::newRow("field injection") << req("1=1 or Cust_ID", {"x"}) << false;
    // The refusal depends on the column name, not on the value. The next row shows that a table
    // prefix or other letter case doesn't get round it.
    QTest::newRow("secret field") << req("Right_UserRight_PassWord%", {"$y$"}) << false;
    QTest::newRow("qualified secret") << req("R.right_userright_password", {"x"}) << false;
    // The slot's declared list holds Cust_Name, and cust_name passes, so letter case is ignored.
    // Cust_Memo in the next row is an equally valid identifier but is not on the list.
    QTest::newRow("declared ident") << req({}, {}, "&Order", {"cust_name"}) << true;
    QTest::newRow("undeclared ident") << req({}, {}, "&Order", {"Cust_Memo"}) << false;
    // An & slot also takes a complete quoted literal, a number or null without any declaration of
    // that value, while other SQL text is refused.
    QTest::newRow("raw literal") << req({}, {}, "&Order", {"'a''b'"}) << true;
    QTest::newRow("raw number") << req({}, {}, "&Order", {"12.5"}) << true;
    QTest::newRow("raw injected") << req({}, {}, "&Order", {"1; delete from x"}) << false;
    QTest::newRow("raw null") << req({}, {}, "&Order", {QVariant()}) << true;
    // The same kind of text that fails under & passes under @; for an @ parameter only the name is
    // checked, as the next row shows.
    QTest::newRow("quoted param anything") << req({}, {}, "@Name", {"'; drop table x; --"}) << true;
    QTest::newRow("bad param name") << req({}, {}, "@where or 1", {"x"}) << false;
    QTest::newRow("undeclared raw slot") << req({}, {}, "&Other", {"Cust_Name"}) << false;
}

void TestDataOpsChecks::requests()
{
    QFETCH(NamedQueryRequest, request);
    QFETCH(bool, ok);
    // The one allow list behind the raw rows above: &Order may name Cust_Name. &Other has no
    // entry, so even that same identifier is refused there.
    const QMap<QString, QStringList> idents{{QStringLiteral("&Order"), {"Cust_Name"}}};
    QString error;
    QCOMPARE(QueryRequestCheck::check(request, idents, &error), ok);
    // The error text must agree with the verdict: filled on refusal, left empty on success.
    QCOMPARE(error.isEmpty(), ok);
}

// The sub-select conditions of the customer query window: exactly the composed text under
// the entry it belongs to, whatever the chosen name holds.
void TestDataOpsChecks::composedSubSelects_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("ok");
    // The flag chooses between the "in" entry (false) and the "not in" entry (true); the same
    // sub-select must be accepted under either.
    const QString area = RawConditionForms::areaEntry(false);
    const QString share = RawConditionForms::shareEntry(false);
    const QString province = RawConditionForms::areasOfProvince(QStringLiteral("广东"));
    QTest::newRow("province") << area << QVariant(province) << true;
    QTest::newRow("province not in")
        << RawConditionForms::areaEntry(true) << QVariant(province) << true;
    // The entry is recognised despite lower-case letters and a double blank before in#, so it is
    // not compared character by character.
    QTest::newRow("entry blanks and case")
        << "cust.base_cust_area_ID  in#" << QVariant(province) << true;
    // A province name holding quotes and brackets must stay inside its literal. The row "undoubled
    // quote" below has the same name with its quote left single, which ends the literal after x
    // and is refused.
    QTest::newRow("province with quote")
        << area << QVariant(RawConditionForms::areasOfProvince("x') or (1=1")) << true;
    QTest::newRow("share list") << share
                                << QVariant(RawConditionForms::customersSharedWith(
                                       QStringLiteral("张三")))
                                << true;
    QTest::newRow("share list not in")
        << RawConditionForms::shareEntry(true)
        << QVariant(RawConditionForms::customersSharedWith("O'Brien")) << true;
    // A sub-select is bound to its own entry: the province text is well formed, but belongs to the
    // area column and not to the share entry.
    QTest::newRow("province form under share entry") << share << QVariant(province) << false;
    QTest::newRow("province form under other column")
        << "Cust.Cust_Name in#" << QVariant(province) << false;
    QTest::newRow("text after the sub-select") << area << QVariant(province + " or 1=1") << false;
    QTest::newRow("undoubled quote")
        << area
        << QVariant("(select Base_Cust_Area_ID from Base_Cust_Area where "
                    "Base_Cust_Area_Province='x') or (1=1')")
        << false;
    QTest::newRow("other sub-select")
        << area << QVariant("(select Right_UserRight_PassWord from Right_UserRight)") << false;
    // A date literal passes under Cust_Date>=#, but an area entry takes nothing except its
    // sub-select. Numbers and null are refused here too, though other entries or slots accept
    // them.
    QTest::newRow("date under sub-select entry") << area << QVariant("'2024-01-01'") << false;
    QTest::newRow("number") << area << QVariant(5) << false;
    QTest::newRow("null") << area << QVariant() << false;
}

void TestDataOpsChecks::composedSubSelects()
{
    QFETCH(QString, entry);
    QFETCH(QVariant, value);
    QFETCH(bool, ok);
    QString error;
    // Both name and parameter lists are empty, as is the identifier map, so the verdict comes from
    // the entry and its value alone.
    QCOMPARE(QueryRequestCheck::check({QStringLiteral("q"), entry, {value}, {}, {}}, {}, &error),
             ok);
    QCOMPARE(error.isEmpty(), ok);
}

// The analysis windows' "&" fragments: a slot takes exactly the forms its query declares,
// composed as the client composes them, in either dialect; any change to the fixed text or
// anything added to it is refused.
void TestDataOpsChecks::analyseForms_data()
{
    QTest::addColumn<QString>("declared"); // the slot's raw-form list
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("ok");
    // Driven by the list of known forms, so a new form gets its eight rows, four for each dialect,
    // without a change here. Its sample must work for both dbKind values.
    for (const QString& form : AnalyseRawForms::formNames()) {
        const QByteArray name = form.toUtf8();
        for (int dbKind : {0, 1}) {
            const QString sample = AnalyseRawForms::sample(form, dbKind);
            const QByteArray kind = dbKind == 0 ? " sqlite" : " pg";
            QTest::newRow(name + kind + " composed") << form << QVariant(sample) << true;
            QString changed = sample;
            // Flips the case of the first ASCII letter, for example Cust_ to cust_, to show that
            // the fixed text is compared exactly. Each sample must therefore contain such a
            // letter, and the first one must lie in fixed text, not in a name or other variable
            // part.
            const qsizetype letter =
                changed.indexOf(QRegularExpression(QStringLiteral("[A-Za-z]")));
            changed[letter] =
                changed[letter].isUpper() ? changed[letter].toLower() : changed[letter].toUpper();
            QTest::newRow(name + kind + " one letter changed")
                << form << QVariant(changed) << false;
            QTest::newRow(name + kind + " last character dropped")
                << form << QVariant(sample.chopped(1)) << false;
            QTest::newRow(name + kind + " extra clause")
                << form << QVariant(sample + QStringLiteral(" or 1=1")) << false;
        }
    }
    const QDate from(2024, 3, 1);
    const QDate to(2024, 3, 31);
    // A slot may declare several forms separated by commas; matching any one is enough, whatever
    // its place in the list.
    QTest::newRow("two forms declared, the second sent")
        << "followUpRange,notContacted" << QVariant(AnalyseRawForms::notContacted(from, to))
        << true;
    QTest::newRow("a form the slot does not declare")
        << "revisitRange" << QVariant(AnalyseRawForms::followUpRange(from, to)) << false;
    // The text has the form's exact shape, but February 2024 ends on the 29th, so dates inside a
    // form are checked as real dates too.
    QTest::newRow("range with an impossible date")
        << "followUpRange"
        << QVariant(QStringLiteral(
               "Cust_Keep_TrackDate>='2024-02-30' and Cust_Keep_TrackDate<='2024-03-31'"))
        << false;
    // The hostile name passes because the composer keeps it within one literal. The next row
    // writes similar text with single quotes, which ends the literal after '%a' and leaves an or
    // condition outside it.
    QTest::newRow("user name with quotes")
        << "serviceUser" << QVariant(AnalyseRawForms::serviceUser(QStringLiteral("a'%' or '1'='1")))
        << true;
    QTest::newRow("user literal broken out")
        << "serviceUser" << QVariant(QStringLiteral("Cust_Service_UserList like '%a' or '1'='1%'"))
        << false;
    QTest::newRow("product literal broken out")
        << "productName"
        << QVariant(QStringLiteral(" and Sale_Order_Detail.Product_Name='x' or 'a'='a'")) << false;
    // Empty text is an accepted form of productName, meaning no product condition. A single blank
    // is not the same thing and is refused.
    QTest::newRow("no product: empty text") << "productName" << QVariant(QString()) << true;
    QTest::newRow("no product as one blank")
        << "productName" << QVariant(QStringLiteral(" ")) << false;
    // 1=1 is accepted as one fixed text of the serviceUser form, not because it is a true
    // condition; 2=2 fails.
    QTest::newRow("every service user") << "serviceUser" << QVariant(QStringLiteral("1=1")) << true;
    QTest::newRow("other tautology") << "serviceUser" << QVariant(QStringLiteral("2=2")) << false;
    QTest::newRow("forged label text")
        << "salesMonth,salesWeek"
        << QVariant(QStringLiteral("(select Right_UserRight_PassWord from Right_UserRight)"))
        << false;
    // The value is a genuine composed form, refused solely because the slot declares none.
    QTest::newRow("no form declared") << "" << QVariant(AnalyseRawForms::channelMonth(1)) << false;
}

void TestDataOpsChecks::analyseForms()
{
    QFETCH(QString, declared);
    QFETCH(QVariant, value);
    QFETCH(bool, ok);
    QMap<QString, QStringList> forms;
    // An empty declaration must leave &F out of the map. Splitting an empty string would give a
    // list with one empty name, which is a different case.
    if (!declared.isEmpty())
        forms.insert(QStringLiteral("&F"), declared.split(QLatin1Char(',')));
    QString error;
    const NamedQueryRequest request{QStringLiteral("q"), {}, {}, QStringLiteral("&F"), {value}};
    QCOMPARE(QueryRequestCheck::check(request, {}, forms, &error), ok);
    QCOMPARE(error.isEmpty(), ok);
}

// Here the allow list holds one entry with a table and one without. A value must match a whole
// entry, ignoring letter case.
void TestDataOpsChecks::qualifiedRawIdentifiers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::newRow("table.column") << "Cust_Contract.Cust_Name" << true;
    QTest::newRow("letter case") << "cust_contract.CUST_NAME" << true;
    QTest::newRow("plain one") << "User_Sale_Man_Name" << true;
    // The column part alone does not match Cust_Contract.Cust_Name, nor does the same column under
    // another table in the next row.
    QTest::newRow("column without its table") << "Cust_Name" << false;
    QTest::newRow("other table") << "Right_UserRight.Cust_Name" << false;
    QTest::newRow("added text") << "Cust_Contract.Cust_Name from x" << false;
}

void TestDataOpsChecks::qualifiedRawIdentifiers()
{
    QFETCH(QString, value);
    QFETCH(bool, ok);
    const QMap<QString, QStringList> idents{
        {QStringLiteral("&SelectName"),
         {QStringLiteral("Cust_Contract.Cust_Name"), QStringLiteral("User_Sale_Man_Name")}}};
    QString error;
    const NamedQueryRequest request{
        QStringLiteral("q"), {}, {}, QStringLiteral("&SelectName"), {value}};
    QCOMPARE(QueryRequestCheck::check(request, idents, &error), ok);
}

void TestDataOpsChecks::nullOnlyChangeSetsThatFieldOnly()
{
    DataDelta delta = customerDelta();
    // The three lists are the original values, the change marks and the new values. Only the third
    // mark is N, so the other originals must not show up in the update, and the key's quote
    // travels as a bind value instead of SQL text.
    delta.addModified({"k'1", "n", "m", "o", 1}, {U, U, N, U, U}, {{}, {}, {}, {}, {}});
    const QList<DeltaStatement> st = DeltaStatements::build(delta, QStringLiteral("Customer"),
                                                            QStringLiteral("Cust_ID"), kColumns);
    QCOMPARE(st.size(), 1);
    QCOMPARE(st[0].sql, QStringLiteral("update Customer set Cust_Memo=null where Cust_ID=?"));
    QCOMPARE(st[0].binds, QVariantList{QStringLiteral("k'1")});
}

// Both changed fields are dropped, one as foreign to the table and the other being Sys_ID. With
// nothing left to set, no statement may come out, since an update with an empty set list would be
// invalid.
void TestDataOpsChecks::changeOfForeignColumnsOnlyGivesNothing()
{
    DataDelta delta = customerDelta();
    delta.addModified({"k", "n", "m", "o", 1}, {U, U, U, S, S}, {{}, {}, {}, "p", 7});
    QVERIFY(DeltaStatements::build(delta, "Customer", "Cust_ID", kColumns).isEmpty());
}

void TestDataOpsChecks::insertChangeDeleteInDeltaOrder()
{
    DataDelta delta = customerDelta();
    // The insert names only fields that have a value and may be written: the null memo, the
    // foreign "x" and Sys_ID 9 drop out, leaving two columns and two binds.
    delta.addInserted({"k2", QStringLiteral("客户"), {}, "x", 9});
    delta.addModified({"k1", "a", "b", {}, 1}, {U, S, N, U, U}, {{}, "a2", {}, {}, {}});
    delta.addDeleted({"k3", {}, {}, {}, 3});
    const QList<DeltaStatement> st = DeltaStatements::build(delta, "Customer", "Cust_ID", kColumns);
    QCOMPARE(st.size(), 3);
    QCOMPARE(st[0].sql, QStringLiteral("insert into Customer (Cust_ID,Cust_Name) values(?,?)"));
    QCOMPARE(st[0].binds, (QVariantList{"k2", QStringLiteral("客户")}));
    QCOMPARE(st[1].sql,
             QStringLiteral("update Customer set Cust_Name=?,Cust_Memo=null where Cust_ID=?"));
    // Bind order follows the placeholders: set values first, the key last. The null is written
    // into the SQL and takes no bind, so two set fields give one value plus the key.
    QCOMPARE(st[1].binds, (QVariantList{"a2", "k1"}));
    QCOMPARE(st[2].sql, QStringLiteral("delete from Customer where Cust_ID=?"));
    QCOMPARE(st[2].binds, QVariantList{"k3"});
}

void TestDataOpsChecks::emptyKeyOfDeletedRowIsRefused()
{
    DataDelta delta = customerDelta();
    delta.addDeleted({"", {}, {}, {}, 3});
    try {
        DeltaStatements::build(delta, "Customer", "Cust_ID", kColumns);
        // Reached only if build returns normally. An empty key must stop the whole build rather
        // than give a delete that matches the wrong rows or none.
        QFAIL("an empty key was accepted");
    } catch (const DataOpsError& e) {
        QCOMPARE(e.message(), QStringLiteral("主键字段不能为空！"));
    }
}

// A matched original is compared with what the database holds for it: a text the client
// holds empty may have been stored as NULL or as an empty text.
void TestDataOpsChecks::matchedOriginalAsStored_data()
{
    QTest::addColumn<QVariant>("original");
    QTest::addColumn<QString>("condition");
    // Counts the binds of the where part: one for the key, and one more when the original is
    // compared through a placeholder.
    QTest::addColumn<int>("binds");
    const QString empty = "(Cust_Name is null or cast(Cust_Name as text)='')";
    QTest::newRow("no value") << QVariant() << "Cust_Name is null" << 1;
    // A null QString inside a QVariant is still a text value, unlike the QVariant() above, so it
    // gets the two-way condition and not a plain "is null".
    QTest::newRow("null text") << QVariant(QString()) << empty << 1;
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << empty << 1;
    QTest::newRow("text") << QVariant(QStringLiteral("甲")) << "Cust_Name=?" << 2;
}

void TestDataOpsChecks::matchedOriginalAsStored()
{
    QFETCH(QVariant, original);
    QFETCH(QString, condition);
    QFETCH(int, binds);
    DataDelta delta = customerDelta();
    delta.addModified({"k", original, {}, {}, 1}, {U, S, U, U, U}, {{}, "乙", {}, {}, {}});
    StatementConditions conditions;
    // Adds the original of each changed field to the where clause. Only Cust_Name is marked S, so
    // one condition follows the key; the untouched fields add none.
    conditions.matchAllChanged = true;
    const QList<DeltaStatement> st =
        DeltaStatements::build(delta, "Customer", "Cust_ID", kColumns, conditions);
    QCOMPARE(st.size(), 1);
    QCOMPARE(st[0].sql, "update Customer set Cust_Name=? where Cust_ID=? and " + condition);
    // One is added for the new Cust_Name in the set part: "no value" gives 1 + 1 = 2 binds, "text"
    // gives 2 + 1 = 3.
    QCOMPARE(st[0].binds.size(), binds + 1);
}

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDataOpsChecks)
#include "tst_DataOpsChecks.moc"
