// Building the SQL text of a named query: operator marks, condition clauses, the "@where"
// slot and the parameter placeholders, filled in one pass.
#include "NamedQueryRequest.h"
#include "NamedQueryText.h"
#include "QueryValue.h"
#include "TestRegistry.h"

#include <QDate>
#include <QTest>

using namespace kestrel;

// Pins how a named query's template becomes SQL. An entry is first split into operator and field
// name, then joined with its value into a clause; the clauses fill the "@where" slot while
// parameters fill their placeholders. The tests follow those steps from single marks up to whole
// statements, once with all values written into the text and once with texts bound to question
// marks. Expected strings are exact, blanks included. Registering the enum as a metatype lets it
// serve as a column in the operator table.
Q_DECLARE_METATYPE(ConditionOperator)

class TestNamedQueryText : public QObject
{
    Q_OBJECT

private slots:
    void parseOperator_data();
    void parseOperator();
    void conditionClause_data();
    void conditionClause();
    void buildSql_data();
    void buildSql();
    void substituteParams_data();
    void substituteParams();
    void insertedTextIsNeverRescanned_data();
    void insertedTextIsNeverRescanned();
    void boundStatement_data();
    void boundStatement();
    void tooFewValuesRefused_data();
    void tooFewValuesRefused();
    void plainIdentifier_data();
    void plainIdentifier();
};

void TestNamedQueryText::plainIdentifier_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("table") << "Cust_MoveCustomers" << true;
    // An underscore may come first, a digit may not, as the next row shows.
    QTest::newRow("underscore first") << "_x1" << true;
    QTest::newRow("digit first") << "1abc" << false;
    QTest::newRow("blank inside") << "Customers x" << false;
    QTest::newRow("statement") << "T;drop table T" << false;
    QTest::newRow("quoted") << "\"T\"" << false;
    // A name qualified by its owner is not plain, so a caller has to deal with the parts one by
    // one.
    QTest::newRow("dotted") << "dbo.T" << false;
    // Letters outside ASCII are refused too, although they are letters to Unicode.
    QTest::newRow("chinese") << "客户" << false;
    QTest::newRow("empty") << "" << false;
}

void TestNamedQueryText::plainIdentifier()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(QueryValue::isPlainIdentifier(name), plain);
}

void TestNamedQueryText::parseOperator_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<ConditionOperator>("op");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Cust_Name" << ConditionOperator::Equal << "Cust_Name";
    // The final # is the mark; everything before it, here including " in", goes into the SQL as it
    // stands.
    QTest::newRow("raw") << "Cust.Area_id in#" << ConditionOperator::Raw << "Cust.Area_id in";
    // The # is looked at first, so the percent sign is no mark here and stays in the field name.
    QTest::newRow("raw wins over percent") << "%F#" << ConditionOperator::Raw << "%F";
    QTest::newRow("contains") << "%Cust_Name%" << ConditionOperator::Contains << "Cust_Name";
    QTest::newRow("ends with") << "%Cust_Name" << ConditionOperator::EndsWith << "Cust_Name";
    QTest::newRow("begins with") << "Cust_Name%" << ConditionOperator::BeginsWith << "Cust_Name";
    QTest::newRow("less or equal") << "Date<=" << ConditionOperator::LessOrEqual << "Date";
    QTest::newRow("greater or equal") << "Date>=" << ConditionOperator::GreaterOrEqual << "Date";
    // The two-character marks must be tried before the one-character ones: otherwise this would be
    // Greater with the field "State<".
    QTest::newRow("not equal") << "State<>" << ConditionOperator::NotEqual << "State";
    QTest::newRow("greater") << "Qty>" << ConditionOperator::Greater << "Qty";
    QTest::newRow("less") << "Qty<" << ConditionOperator::Less << "Qty";
    QTest::newRow("in") << "User_Namein" << ConditionOperator::In << "User_Name";
    // The suffix is matched without regard to the word it ends, so an entry whose field name ends
    // in "in" loses those two letters.
    QTest::newRow("own name ending in in") << "Cust_Origin" << ConditionOperator::In << "Cust_Orig";
    // The comparison is case-sensitive, which leaves this entry a plain field name.
    QTest::newRow("IN upper case is no mark")
        << "User_NameIN" << ConditionOperator::Equal << "User_NameIN";
    QTest::newRow("table prefix") << "Base_Cust_Region.Base_Cust_Region_Name%"
                                  << ConditionOperator::BeginsWith
                                  << "Base_Cust_Region.Base_Cust_Region_Name";
    // One character is both the leading and the trailing mark, so taking the marks off must cope
    // with a length of 1 and leave an empty name.
    QTest::newRow("lone percent") << "%" << ConditionOperator::Contains << "";
}

void TestNamedQueryText::parseOperator()
{
    QFETCH(QString, entry);
    QFETCH(ConditionOperator, op);
    QFETCH(QString, field);
    // The operator and the field name come from two separate calls on the same entry, and they
    // have to agree on which characters are the mark.
    QCOMPARE(ParseConditionOperator(entry), op);
    QCOMPARE(ConditionFieldName(entry), field);
}

void TestNamedQueryText::conditionClause_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("clause");
    QTest::newRow("text equal") << "F" << QVariant("x") << "F='x'";
    // Doubling the quote keeps it inside the SQL literal instead of ending it.
    QTest::newRow("quote doubled") << "Name" << QVariant("O'Brien") << "Name='O''Brien'";
    QTest::newRow("begins with") << "F%" << QVariant("abc") << "F like 'abc%'";
    QTest::newRow("ends with") << "%F" << QVariant("abc") << "F like '%abc'";
    // The wildcards are added around the text, and the quote within it is doubled as in the other
    // text clauses.
    QTest::newRow("contains") << "%F%" << QVariant("a'b") << "F like '%a''b%'";
    QTest::newRow("text less or equal") << "D<=" << QVariant("2008-03-01") << "D <= '2008-03-01'";
    QTest::newRow("text greater or equal") << "D>=" << QVariant("a") << "D >= 'a'";
    QTest::newRow("text not equal") << "D<>" << QVariant("a") << "D <> 'a'";
    QTest::newRow("text greater") << "D>" << QVariant("a") << "D > 'a'";
    QTest::newRow("text less") << "D<" << QVariant("a") << "D < 'a'";
    // The text goes between the parentheses unchanged, so the value has to bring its own quotes
    // and commas.
    QTest::newRow("in list raw") << "Nin" << QVariant("'a','b'") << "N in ('a','b')";
    // Field and value are joined with nothing between them; the blank before "not" is part of the
    // value.
    QTest::newRow("raw value") << "F#" << QVariant(" not like '0%'") << "F not like '0%'";
    QTest::newRow("number equal") << "Qty" << QVariant(5) << "Qty=5";
    QTest::newRow("number less or equal") << "Qty<=" << QVariant(2.5) << "Qty <= 2.5";
    QTest::newRow("number greater or equal") << "Qty>=" << QVariant(3) << "Qty >= 3";
    QTest::newRow("number not equal") << "Qty<>" << QVariant(3) << "Qty <> 3";
    QTest::newRow("number greater") << "Qty>" << QVariant(3) << "Qty > 3";
    QTest::newRow("number less") << "Qty<" << QVariant(-1) << "Qty < -1";
    QTest::newRow("number in") << "Qtyin" << QVariant(7) << "Qty in (7)";
    // A like comparison needs text, so a number yields no clause at all rather than an error. The
    // caller must expect an empty result.
    QTest::newRow("number with like mark gives nothing") << "Qty%" << QVariant(7) << "";
    QTest::newRow("number with raw mark gives nothing") << "Qty#" << QVariant(7) << "";
    // Doubles are written with at most 15 significant digits.
    QTest::newRow("fifteen significant digits")
        << "P" << QVariant(1.0 / 3.0) << "P=0.333333333333333";
    // Seventeen digits survive because integers do not go through the 15-digit form used for
    // doubles.
    QTest::newRow("large integer exact")
        << "Id" << QVariant(qlonglong(12345678901234567LL)) << "Id=12345678901234567";
    QTest::newRow("null") << "F" << QVariant() << "F is null";
    // Null is decided before the operator, since a comparison with null would not be true for any
    // row.
    QTest::newRow("null drops the mark") << "F>=" << QVariant() << "F is null";
    // Booleans are compared with 0, so any nonzero value in the column counts as true.
    QTest::newRow("true") << "Flag" << QVariant(true) << "Flag<>0";
    QTest::newRow("false") << "Flag" << QVariant(false) << "Flag=0";
    QTest::newRow("date as text") << "D>=" << QVariant(QDate(2008, 3, 1)) << "D >= '2008-03-01'";
    QTest::newRow("list gives nothing") << "F" << QVariant(QStringList{"a"}) << "";
    // An empty text is compared as a value; only a null variant gives "is null".
    QTest::newRow("empty text is not null") << "F" << QVariant(QString("")) << "F=''";
}

void TestNamedQueryText::conditionClause()
{
    QFETCH(QString, entry);
    QFETCH(QVariant, value);
    QFETCH(QString, clause);
    QCOMPARE(ConditionClause(entry, value), clause);
}

void TestNamedQueryText::buildSql_data()
{
    QTest::addColumn<QString>("sqlTemplate");
    QTest::addColumn<QString>("condFields");
    QTest::addColumn<QVariantList>("condValues");
    QTest::addColumn<QString>("paramNames");
    QTest::addColumn<QVariantList>("paramValues");
    QTest::addColumn<QString>("expected");
    // The slot has a blank on each side and its replacement brings its own, which is why two
    // blanks stand around the where clause in the results.
    const QString t = QStringLiteral("select * from T @where order by F1");
    QTest::newRow("slot between table and order")
        << t << "F1%,F2" << QVariantList{"abc", "x"} << "" << QVariantList{}
        << "select * from T  where F1 like 'abc%' and F2='x'  order by F1";
    // A condition that is true for every row keeps templates valid that continue with "and" after
    // the slot.
    QTest::newRow("no conditions")
        << t << "" << QVariantList{QVariant()} << "" << QVariantList{QVariant()}
        << "select * from T  where 1=1  order by F1";
    // There is an entry, but a number with a like mark gives no clause. The slot then becomes a
    // single blank, without "where" and without 1=1.
    QTest::newRow("entries without clause")
        << t << "F%" << QVariantList{5} << "" << QVariantList{} << "select * from T   order by F1";
    // Conditions have no other way into the text, so without the slot they are dropped and the
    // call still succeeds.
    QTest::newRow("template without slot ignores conditions")
        << "select * from T"
        << "F" << QVariantList{"x"} << "" << QVariantList{} << "select * from T";
    QTest::newRow("every slot filled")
        << "select * from A @where union select * from B @where"
        << "F" << QVariantList{1} << "" << QVariantList{}
        << "select * from A  where F=1  union select * from B  where F=1 ";
    QTest::newRow("conditions and parameters")
        << "select * from &TableName @where and Owner=@Owner"
        << "Flag" << QVariantList{true} << "&TableName,@Owner" << QVariantList{"Sale_Order", "张三"}
        << "select * from Sale_Order  where Flag<>0  and Owner='张三'";
    // Entries are split at the comma and not trimmed: the second is " B", which explains the two
    // blanks after "and".
    QTest::newRow("blank stays part of the entry")
        << "@where"
        << "A, B" << QVariantList{1, 2} << "" << QVariantList{} << " where A=1 and  B=2 ";
}

void TestNamedQueryText::buildSql()
{
    QFETCH(QString, sqlTemplate);
    QFETCH(QString, condFields);
    QFETCH(QVariantList, condValues);
    QFETCH(QString, paramNames);
    QFETCH(QVariantList, paramValues);
    QFETCH(QString, expected);
    QString sql;
    QString error;
    QVERIFY2(BuildNamedQuerySQL(sqlTemplate, condFields, condValues, paramNames, paramValues, &sql,
                                &error),
             qPrintable(error));
    QCOMPARE(sql, expected);
}

void TestNamedQueryText::substituteParams_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no names") << "x=@A"
                              << "" << QVariantList{} << "x=@A";
    QTest::newRow("quoted text") << "x=@A"
                                 << "@A" << QVariantList{"it's"} << "x='it''s'";
    // Null is written without quotes, as the SQL keyword.
    QTest::newRow("null") << "x=@A"
                          << "@A" << QVariantList{QVariant()} << "x=null";
    QTest::newRow("number") << "x=@A"
                            << "@A" << QVariantList{42} << "x=42";
    // A boolean has no form for an @ placeholder, so the placeholder stays in the text as it was.
    QTest::newRow("boolean leaves quoted placeholder") << "x=@A"
                                                       << "@A" << QVariantList{true} << "x=@A";
    // An & placeholder takes the text as it is, neither quoted nor with its quotes doubled, which
    // allows lists and table names.
    QTest::newRow("raw text") << "in (&L)"
                              << "&L" << QVariantList{"'a','b'"} << "in ('a','b')";
    // Null disappears for an & placeholder, where an @ placeholder would get the word null.
    QTest::newRow("raw null is empty") << "a&Lb"
                                       << "&L" << QVariantList{QVariant()} << "ab";
    QTest::newRow("every occurrence") << "@A+@A"
                                      << "@A" << QVariantList{1} << "1+1";
    QTest::newRow("case-sensitive") << "@a @A"
                                    << "@A" << QVariantList{1} << "@a 1";
    // Names are recognised by their first character, @ or &; a name starting otherwise is passed
    // over.
    QTest::newRow("other names ignored") << "#A"
                                         << "#A" << QVariantList{1} << "#A";
    // At each place the names are tried in listed order. At "@AB" the shorter "@A" matches first,
    // gives '1' and leaves the B behind.
    QTest::newRow("prefix name listed first cuts the longer one")
        << "@A,@AB"
        << "@A,@AB" << QVariantList{"1", "2"} << "'1','1'B";
    // Listing the longer name first avoids that, so the order of the names is part of the caller's
    // request.
    QTest::newRow("longer name listed first") << "@A,@AB"
                                              << "@AB,@A" << QVariantList{"2", "1"} << "'1','2'";
    // Surplus values are ignored, while missing ones are refused.
    QTest::newRow("more values than names") << "@A"
                                            << "@A" << QVariantList{1, 2} << "1";
}

void TestNamedQueryText::substituteParams()
{
    QFETCH(QString, text);
    QFETCH(QString, names);
    QFETCH(QVariantList, values);
    QFETCH(QString, expected);
    QString sql;
    QVERIFY(SubstituteQueryParams(text, names, values, &sql));
    QCOMPARE(sql, expected);
}

// A value that contains a placeholder's name (or the slot's) must reach the SQL exactly
// as it was typed, inside its literal.
void TestNamedQueryText::insertedTextIsNeverRescanned_data()
{
    QTest::addColumn<QString>("sqlTemplate");
    QTest::addColumn<QString>("condFields");
    QTest::addColumn<QVariantList>("condValues");
    QTest::addColumn<QString>("paramNames");
    QTest::addColumn<QVariantList>("paramValues");
    QTest::addColumn<QString>("expected");
    QTest::newRow("condition value holds a quoted placeholder")
        << "select * from T @where and U=@User"
        << "%Memo%" << QVariantList{"mail @User now"} << "@User" << QVariantList{"li"}
        << "select * from T  where Memo like '%mail @User now%'  and U='li'";
    // The same &Cols is replaced in the template and left alone in the value, so what counts is
    // where the text came from and not what it says.
    QTest::newRow("condition value holds a raw placeholder")
        << "select &Cols from T @where"
        << "Name" << QVariantList{"&Cols"} << "&Cols" << QVariantList{"a,b"}
        << "select a,b from T  where Name='&Cols' ";
    // Replacing one name after the other would put '@B' in for @A and then replace the @B inside
    // it with 'x' as well.
    QTest::newRow("parameter value holds another placeholder")
        << "select * from T where A=@A and B=@B"
        << "" << QVariantList{QVariant()} << "@A,@B" << QVariantList{"@B", "x"}
        << "select * from T where A='@B' and B='x'";
    QTest::newRow("parameter value holds the where slot")
        << "select * from T @where and N=@N"
        << "F" << QVariantList{1} << "@N" << QVariantList{"@where"}
        << "select * from T  where F=1  and N='@where'";
}

void TestNamedQueryText::insertedTextIsNeverRescanned()
{
    QFETCH(QString, sqlTemplate);
    QFETCH(QString, condFields);
    QFETCH(QVariantList, condValues);
    QFETCH(QString, paramNames);
    QFETCH(QVariantList, paramValues);
    QFETCH(QString, expected);
    QString sql;
    QVERIFY(BuildNamedQuerySQL(sqlTemplate, condFields, condValues, paramNames, paramValues, &sql));
    QCOMPARE(sql, expected);
}

void TestNamedQueryText::boundStatement_data()
{
    QTest::addColumn<QString>("sqlTemplate");
    QTest::addColumn<QString>("condFields");
    QTest::addColumn<QVariantList>("condValues");
    QTest::addColumn<QString>("paramNames");
    QTest::addColumn<QVariantList>("paramValues");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("binds");
    const QString t = QStringLiteral("select * from T @where");
    // The wildcards go into the bound value, "ab%", and not into the SQL. The quote and the
    // backslash stay single because a bound text needs no escaping.
    QTest::newRow("text values bound, in order")
        << t << "F1%,F2,F3<>,%F4%" << QVariantList{"ab", "O'B\\'", "x", "y"} << "" << QVariantList{}
        << "select * from T  where F1 like ? and F2=? and F3 <> ? and F4 like ? "
        << QVariantList{"ab%", "O'B\\'", "x", "%y%"};
    // Numbers, null and booleans are written into the SQL as before, so the list of binds is
    // empty.
    QTest::newRow("numbers, nulls and booleans stay text")
        << t << "N,M,B" << QVariantList{2, QVariant(), true} << "" << QVariantList{}
        << "select * from T  where N=2 and M is null and B<>0 " << QVariantList{};
    // In lists and raw values are pieces of SQL, which a question mark could not stand for. For
    // the entry "D>=#" the field is "D>=".
    QTest::newRow("program-composed forms stay text")
        << t << "Kin,D>=#" << QVariantList{"'k1','k2'", " '2026-01-01'"} << "" << QVariantList{}
        << "select * from T  where K in ('k1','k2') and D>= '2026-01-01' " << QVariantList{};
    // The binds follow the question marks, not the names: @A occurs twice and so its value is
    // bound twice.
    QTest::newRow("parameters: @ text bound, & and numbers as text")
        << "select * from &Tab where a = @A and b = @A and n = @N @where"
        << "" << QVariantList{} << "@A,&Tab,@N" << QVariantList{"v", "Sale_Order", 3}
        << "select * from Sale_Order where a = ? and b = ? and n = 3  where 1=1 "
        << QVariantList{"v", "v"};
    // The binds run in the order of the text, parameters and conditions mixed: the @A in the
    // select list comes first, the value from the where slot second.
    QTest::newRow("a value naming a slot is only a value")
        << "select @A from T @where"
        << "F" << QVariantList{"@A"} << "@A" << QVariantList{"@where"}
        << "select ? from T  where F=? " << QVariantList{"@where", "@A"};
    // The value is a null QString, yet what is bound must be an empty text and not null.
    QTest::newRow("empty text stays empty, not null")
        << t << "F" << QVariantList{QString()} << "" << QVariantList{}
        << "select * from T  where F=? " << QVariantList{QString("")};
}

void TestNamedQueryText::boundStatement()
{
    QFETCH(QString, sqlTemplate);
    QFETCH(QString, condFields);
    QFETCH(QVariantList, condValues);
    QFETCH(QString, paramNames);
    QFETCH(QVariantList, paramValues);
    QFETCH(QString, sql);
    QFETCH(QVariantList, binds);
    NamedQueryStatement statement;
    QString error;
    QVERIFY2(BuildNamedQueryStatement(sqlTemplate,
                                      {"q", condFields, condValues, paramNames, paramValues},
                                      &statement, &error),
             qPrintable(error));
    QCOMPARE(statement.sql, sql);
    QCOMPARE(statement.binds.size(), binds.size());
    for (int i = 0; i < binds.size(); ++i) {
        QCOMPARE(statement.binds[i].toString(), binds[i].toString());
        // A null bind would reach the database as NULL, and a comparison such as F=NULL matches no
        // row. Comparing the texts would miss this, as a null prints as "" too.
        QVERIFY(!statement.binds[i].isNull());
    }
}

void TestNamedQueryText::tooFewValuesRefused_data()
{
    QTest::addColumn<QString>("condFields");
    QTest::addColumn<QVariantList>("condValues");
    QTest::addColumn<QString>("paramNames");
    QTest::addColumn<QVariantList>("paramValues");
    // Two entries and one value: B must not be guessed as null, or the query would silently ask
    // for something else.
    QTest::newRow("condition without value") << "A,B" << QVariantList{1} << "" << QVariantList{};
    QTest::newRow("parameter without value") << "" << QVariantList{} << "@A,@B" << QVariantList{1};
}

void TestNamedQueryText::tooFewValuesRefused()
{
    QFETCH(QString, condFields);
    QFETCH(QVariantList, condValues);
    QFETCH(QString, paramNames);
    QFETCH(QVariantList, paramValues);
    QString sql = QStringLiteral("untouched");
    QString error;
    // The template holds the slot and both placeholders, so in either row the missing value would
    // really be needed.
    QVERIFY(!BuildNamedQuerySQL(QStringLiteral("select 1 @where @A @B"), condFields, condValues,
                                paramNames, paramValues, &sql, &error));
    // The output is set only on success, so a caller cannot run a half-filled statement by
    // mistake.
    QCOMPARE(sql, QStringLiteral("untouched"));
    QVERIFY(!error.isEmpty());
}

KESTREL_TEST_CLASS(TestNamedQueryText)
#include "tst_namedquerytext.moc"
