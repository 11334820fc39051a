// The named-query request on the wire: six-digit lengths counted as GBK counts them,
// typed value lists, and a decoder that refuses malformed input instead of reading past it.
#include "NamedQueryRequest.h"
#include "NamedQueryText.h"
#include "TestRegistry.h"

#include <QDate>
#include <QTest>

using namespace kestrel;

// Pins the wire text of a named-query request from both ends. The encoding tests compare exact
// strings, from the six-digit length up through value lists to whole requests. The round trips
// then send requests through Encode and Decode, and two tests go on to BuildNamedQuerySQL to show
// that the server builds the same SQL as the client would. The rejection tests damage one spot of
// a request and require that the caller's output stays as it was.
class TestNamedQueryRequest : public QObject
{
    Q_OBJECT

private slots:
    void encodeLength6_data();
    void encodeLength6();
    void encodeValueList_data();
    void encodeValueList();
    void encodeRefusesOtherKinds();
    void encodeRequestWithoutConditions();
    void encodeRequestLengthsCountGbk();
    void encodeRefusesTooLongField();
    void entriesWithoutValuesAreNotPadded();
    void endToEndSql();
    void roundTrip_data();
    void roundTrip();
    void decodeValueList_data();
    void decodeValueList();
    void decodeRejects_data();
    void decodeRejects();
};

void TestNamedQueryRequest::encodeLength6_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << true << "000000";
    QTest::newRow("seven") << 7 << true << "000007";
    // Six digits hold at most 999999; one more would need a seventh digit and shift everything
    // after it.
    QTest::newRow("largest") << 999999 << true << "999999";
    QTest::newRow("too long") << 1000000 << false << "";
    QTest::newRow("negative") << -1 << false << "";
}

void TestNamedQueryRequest::encodeLength6()
{
    QFETCH(int, length);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QString out;
    QString error;
    QCOMPARE(NamedQueryRequestCodec::EncodeLength6(length, &out, &error), ok);
    // On refusal the fixed message is compared instead, the same one a whole request with an
    // oversized field must give.
    if (ok)
        QCOMPARE(out, text);
    else
        QCOMPARE(error, QStringLiteral("长度太长，无法组合出查询条件！"));
}

void TestNamedQueryRequest::encodeValueList_data()
{
    // A list is a six-digit count and then its values. Each value starts with a type digit: 0
    // number, 1 text, 2 boolean, 3 null. All but null go on with a six-digit length and the
    // content.
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("text");
    // Count 000001 and type digit 3 are the whole list, as a null has neither length nor content.
    QTest::newRow("one null") << QVariantList{QVariant()} << "0000013";
    // Two characters but four GBK bytes, so the length says 000004.
    QTest::newRow("chinese counts four") << QVariantList{"客户"} << "0000011000004客户";
    QTest::newRow("texts with empty")
        << QVariantList{"a", "", "b"} << "0000031000001a10000001000001b";
    QTest::newRow("booleans") << QVariantList{true, false} << "0000022000004true2000005false";
    QTest::newRow("numbers") << QVariantList{12, -2.5, qlonglong(1234567890123LL)}
                             << "000003"
                                "0000002"
                                "12"
                                "0000004"
                                "-2.5"
                                "0000013"
                                "1234567890123";
    // The variant holds a QString, so it is sent as text of length 0 even though that string is
    // null.
    QTest::newRow("null string is text, not null") << QVariantList{QString()} << "0000011000000";
    // A variant with a type but no value is null, whatever the type, and is sent as digit 3. This
    // is the counterpart of the row above.
    QTest::newRow("sql null of text type")
        << QVariantList{QVariant(QMetaType::fromType<QString>())} << "0000013";
    // There is no type digit for dates: the value goes out as ten characters of ISO text and the
    // receiver gets text.
    QTest::newRow("date travels as text")
        << QVariantList{QDate(2008, 3, 1)} << "00000110000102008-03-01";
    QTest::newRow("empty list") << QVariantList{} << "000000";
}

void TestNamedQueryRequest::encodeValueList()
{
    QFETCH(QVariantList, values);
    QFETCH(QString, text);
    QString out;
    QString error;
    QVERIFY2(NamedQueryRequestCodec::EncodeValueList(values, &out, &error), qPrintable(error));
    QCOMPARE(out, text);
}

void TestNamedQueryRequest::encodeRefusesOtherKinds()
{
    QString out = QStringLiteral("untouched");
    QString error;
    // The first value is fine and the second is not, so this also shows that out is written only
    // when the whole list succeeds. The message must contain a 2, the place of the refused value.
    QVERIFY(
        !NamedQueryRequestCodec::EncodeValueList({1, QVariant(QStringList{"x"})}, &out, &error));
    QCOMPARE(out, QStringLiteral("untouched"));
    QVERIFY(error.contains(QLatin1String("2")));
    // NaN is a double, but it has no number text that the list could carry.
    QVERIFY(!NamedQueryRequestCodec::EncodeValueList({qQNaN()}, &out, &error));
}

void TestNamedQueryRequest::encodeRequestWithoutConditions()
{
    NamedQueryRequest request;
    request.queryName = QStringLiteral("pmx_Right_Class");
    QString out;
    QVERIFY(NamedQueryRequestCodec::Encode(request, &out));
    // Five fields, each behind its length: query name, condition entries, condition values,
    // parameter names, parameter values. With no entries and no values a list is sent as one null,
    // 0000013, which is seven characters long, hence 000007.
    QCOMPARE(out, QStringLiteral("000015pmx_Right_Class"
                                 "000000"
                                 "0000070000013"
                                 "000000"
                                 "0000070000013"));
    // An explicit single null gives the same wire text, so the receiver cannot tell the two
    // requests apart.
    request.condValues = {QVariant()};
    request.paramValues = {QVariant()};
    QString explicitNull;
    QVERIFY(NamedQueryRequestCodec::Encode(request, &explicitNull));
    QCOMPARE(explicitNull, out);
}

void TestNamedQueryRequest::encodeRequestLengthsCountGbk()
{
    NamedQueryRequest request;
    request.queryName = QStringLiteral("pmx_CustManage");
    request.condFields = QStringLiteral("%Cust_Name%");
    request.condValues = {QStringLiteral("客户")};
    QString out;
    QVERIFY(NamedQueryRequestCodec::Encode(request, &out));
    // The third field is 13 ASCII characters plus two Chinese ones: 13 + 4 = 17 in GBK, although
    // the QString holds only 15.
    QCOMPARE(out, QStringLiteral("000014pmx_CustManage"
                                 "000011%Cust_Name%"
                                 "0000170000011000004客户"
                                 "000000"
                                 "0000070000013"));
}

void TestNamedQueryRequest::encodeRefusesTooLongField()
{
    NamedQueryRequest request;
    request.queryName = QStringLiteral("q");
    request.condFields = QStringLiteral("F");
    // 500,000 Chinese characters are 1,000,000 GBK bytes: one byte too many.
    request.condValues = {QString(500000, QChar(0x5BA2))};
    QString out = QStringLiteral("untouched");
    QString error;
    QVERIFY(!NamedQueryRequestCodec::Encode(request, &out, &error));
    QCOMPARE(error, QStringLiteral("长度太长，无法组合出查询条件！"));
    // The name and the entries fit and only the third field fails, yet nothing of the request may
    // reach out.
    QCOMPARE(out, QStringLiteral("untouched"));
}

// Only "no entries and no values" becomes the one-Null list; an entry whose value was
// forgotten must not turn into "F is null" on the server.
void TestNamedQueryRequest::entriesWithoutValuesAreNotPadded()
{
    NamedQueryRequest request;
    request.queryName = QStringLiteral("q");
    request.condFields = QStringLiteral("F");
    QString wire;
    // Encoding succeeds and sends the value list with count 000000. The mismatch is caught later,
    // when the SQL is built.
    QVERIFY(NamedQueryRequestCodec::Encode(request, &wire));
    NamedQueryRequest decoded;
    QVERIFY(NamedQueryRequestCodec::Decode(wire, &decoded));
    QVERIFY(decoded.condValues.isEmpty());
    QString sql;
    QString error;
    QVERIFY(!BuildNamedQuerySQL(QStringLiteral("select * from T @where"), decoded, &sql, &error));
    QVERIFY(!error.isEmpty());
}

// What the client asks for is what the server builds, Chinese text included.
void TestNamedQueryRequest::endToEndSql()
{
    NamedQueryRequest request;
    request.queryName = QStringLiteral("pmx_CustManage");
    // One entry for each kind of clause that matters here: contains, equal, greater or equal, and
    // a boolean.
    request.condFields = QStringLiteral("%Cust_Name%,Cust_Area_City,Cust_Date>=,Cust_Valid");
    // The quote inside the text has to cross the wire unchanged; it is doubled only when the SQL
    // is built.
    request.condValues = {QStringLiteral("华强'北"), QStringLiteral("深圳"),
                          QStringLiteral("2008-03-01"), true};
    request.paramNames = QStringLiteral("@User_Sale_Man_ID");
    request.paramValues = {QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")};
    QString wire;
    QVERIFY(NamedQueryRequestCodec::Encode(request, &wire));
    NamedQueryRequest decoded;
    QString error;
    QVERIFY2(NamedQueryRequestCodec::Decode(wire, &decoded, &error), qPrintable(error));
    QCOMPARE(decoded.queryName, request.queryName);
    const QString sqlTemplate =
        QStringLiteral("select * from Customers @where and Owner=@User_Sale_Man_ID");
    QString direct;
    QString served;
    QVERIFY(BuildNamedQuerySQL(sqlTemplate, request, &direct));
    QVERIFY(BuildNamedQuerySQL(sqlTemplate, decoded, &served));
    // The SQL built from the decoded request must equal that from the original. The literal
    // compared next guards against both being wrong in the same way.
    QCOMPARE(served, direct);
    QCOMPARE(served,
             QStringLiteral("select * from Customers  where Cust_Name like '%华强''北%' and "
                            "Cust_Area_City='深圳' and Cust_Date >= '2008-03-01' and "
                            "Cust_Valid<>0  and Owner='6F9619FF-8B86-D011-B42D-00C04FC964FF'"));
}

void TestNamedQueryRequest::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("condFields");
    QTest::addColumn<QVariantList>("condValues");
    QTest::addColumn<QString>("paramNames");
    QTest::addColumn<QVariantList>("paramValues");
    QTest::newRow("chinese everywhere")
        << "pmx_客户"
        << "%Cust_Name%,Cust_Area" << QVariantList{"深圳华强", "广东省"} << "&TableName,@User"
        << QVariantList{"Customers", "张三"};
    // Null, empty text and ordinary text side by side must stay three different things after
    // decoding.
    QTest::newRow("null versus empty")
        << "q"
        << "A,B,C" << QVariantList{QVariant(), QString(""), QString("x")} << ""
        << QVariantList{QVariant()};
    QTest::newRow("numbers and booleans")
        << "q"
        << "N,M,B,C" << QVariantList{qlonglong(42), 2.5, true, false} << "@P"
        << QVariantList{qlonglong(-7)};
    // The contents look like lengths and type digits. Only the length in front of a field decides
    // where it ends, so its content must not be interpreted.
    QTest::newRow("text that looks like the format")
        << "000005"
        << "F" << QVariantList{"0000013000001x"} << "@A" << QVariantList{"3"};
    // U+20000 takes two QChars in a QString, so the decoder must not cut or count the halves of
    // the pair separately.
    QTest::newRow("outside the basic plane")
        << "q"
        << "F" << QVariantList{QString::fromUcs4(U"\U00020000汉")} << ""
        << QVariantList{QVariant()};
    // The lists hold one null because that is what an empty list would come back as; with empty
    // lists the size comparison would fail.
    QTest::newRow("empty name") << ""
                                << "" << QVariantList{QVariant()} << "" << QVariantList{QVariant()};
}

void TestNamedQueryRequest::roundTrip()
{
    NamedQueryRequest request;
    QFETCH(QString, name);
    QFETCH(QString, condFields);
    QFETCH(QVariantList, condValues);
    QFETCH(QString, paramNames);
    QFETCH(QVariantList, paramValues);
    request.queryName = name;
    request.condFields = condFields;
    request.condValues = condValues;
    request.paramNames = paramNames;
    request.paramValues = paramValues;

    QString wire;
    QString error;
    QVERIFY2(NamedQueryRequestCodec::Encode(request, &wire, &error), qPrintable(error));
    NamedQueryRequest decoded;
    QVERIFY2(NamedQueryRequestCodec::Decode(wire, &decoded, &error), qPrintable(error));
    QCOMPARE(decoded.queryName, request.queryName);
    QCOMPARE(decoded.condFields, request.condFields);
    QCOMPARE(decoded.paramNames, request.paramNames);
    QCOMPARE(decoded.condValues.size(), request.condValues.size());
    // A number may come back in another numeric type, so values are compared as text. Null is
    // compared first, since a null and an empty text both print as "".
    for (qsizetype i = 0; i < request.condValues.size(); ++i) {
        const QVariant& sent = request.condValues[i];
        const QVariant& got = decoded.condValues[i];
        QCOMPARE(got.isNull(), sent.isNull());
        if (!sent.isNull()) {
            QCOMPARE(got.toString(), sent.toString());
            // The text "true" and the boolean true print alike, so the boolean type is compared on
            // its own.
            QCOMPARE(got.typeId() == QMetaType::Bool, sent.typeId() == QMetaType::Bool);
        }
    }
    QCOMPARE(decoded.paramValues.size(), request.paramValues.size());
    for (qsizetype i = 0; i < request.paramValues.size(); ++i)
        QCOMPARE(decoded.paramValues[i].toString(), request.paramValues[i].toString());
}

void TestNamedQueryRequest::decodeValueList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("count zero") << "000000" << QVariantList{};
    // Only lower-case "true" means true; other spelling is accepted but reads as false.
    QTest::newRow("True with a capital is false") << "0000012000004True" << QVariantList{false};
    // The value is above 2 to the 53rd, where a double no longer holds every integer, so whole
    // numbers must not pass through double.
    QTest::newRow("integer stays exact")
        << "0000010000018123456789012345678" << QVariantList{qlonglong(123456789012345678LL)};
    QTest::newRow("decimal") << "00000100000040.25" << QVariantList{0.25};
    // 1e20 is past the range of a 64-bit integer and has to come back as a double.
    QTest::newRow("exponent") << "00000100000051e+20" << QVariantList{1e20};
    // The null takes one digit, and the type digit of the next value follows at once: 000002, 3,
    // then 1 with 000004.
    QTest::newRow("null and chinese") << "00000231000004客户" << QVariantList{QVariant(), "客户"};
}

void TestNamedQueryRequest::decodeValueList()
{
    QFETCH(QString, text);
    QFETCH(QVariantList, values);
    QVariantList decoded;
    QString error;
    QVERIFY2(NamedQueryRequestCodec::DecodeValueList(text, &decoded, &error), qPrintable(error));
    QCOMPARE(decoded, values);
}

namespace {

// A field as the encoder writes it (ASCII content).
QString field(const QString& content)
{
    // Padded with zeros to six places: seven characters give 000007.
    return QStringLiteral("%1").arg(content.size(), 6, 10, QLatin1Char('0')) + content;
}

// The complete field, length included: 0000070000013.
const QString kOneNull = field(QStringLiteral("0000013"));

// A request named "q" with one condition entry "F" whose value list text is given.
QString withConditionList(const QString& list)
{
    // The other four fields are well formed, so a refusal can only come from the list passed in.
    return field(QStringLiteral("q")) + field(QStringLiteral("F")) + field(list) + field({}) +
           kOneNull;
}

} // namespace

void TestNamedQueryRequest::decodeRejects_data()
{
    QTest::addColumn<QString>("text");
    // The rows that edit this text change one thing each; the list in it is 14 characters, so its
    // field begins with 000014.
    const QString valid = withConditionList(QStringLiteral("0000011000001x"));
    QTest::newRow("empty") << "";
    QTest::newRow("short length") << "00001";
    QTest::newRow("length not digits") << QString(valid).replace(0, 6, QStringLiteral("00001x"));
    // An ordinary number parser would accept this as -1; a length must consist of digits only.
    QTest::newRow("signed length") << QString(valid).replace(0, 6, QStringLiteral("-00001"));
    QTest::newRow("name past the end") << "000099pmx";
    QTest::newRow("missing fields") << field("q") + field("F");
    // Three GBK bytes end in the middle of the second character, as each of the two takes two
    // bytes.
    QTest::newRow("length inside a character")
        << "000003客户" + field({}) + kOneNull + field({}) + kOneNull;
    // A request must use up the whole text; a single character left over is an error.
    QTest::newRow("trailing text") << valid + "x";
    // The last field still announces seven characters, but only four of them remain.
    QTest::newRow("truncated parameter list") << valid.chopped(3);
    QTest::newRow("unknown type digit") << withConditionList("0000014");
    // The count promises 999999 values and the list ends right there, so the count must not be
    // believed before the values are found.
    QTest::newRow("count beyond data") << withConditionList("999999");
    // Nine characters do follow in the request as a whole, but just two inside this list, so the
    // bound has to be the list's own end.
    QTest::newRow("value past list end") << withConditionList("0000011000009ab");
    // Hex notation is not accepted as a number.
    QTest::newRow("number not a number") << withConditionList("00000100000030x1");
    // Qt's own conversion to double accepts "inf", so finite values need a check of their own.
    QTest::newRow("number infinite") << withConditionList("0000010000003inf");
    QTest::newRow("entries fewer than count") << withConditionList("0000021000001x");
    // The count is satisfied after the first null; the second 3 is left over and makes the list
    // invalid.
    QTest::newRow("extra entry after count") << withConditionList("00000133");
    QTest::newRow("missing type digit") << withConditionList("000001");
    QTest::newRow("value length not digits") << withConditionList("00000110000x1a");
}

void TestNamedQueryRequest::decodeRejects()
{
    QFETCH(QString, text);
    NamedQueryRequest request;
    request.queryName = QStringLiteral("untouched");
    QString error;
    QVERIFY(!NamedQueryRequestCodec::Decode(text, &request, &error));
    QVERIFY(error.startsWith(QStringLiteral("查询请求格式错误")));
    // The name is the first field on the wire and is read without trouble in many of these rows,
    // so this shows that the request is filled in only after everything has decoded.
    QCOMPARE(request.queryName, QStringLiteral("untouched"));
}

KESTREL_TEST_CLASS(TestNamedQueryRequest)
#include "tst_namedqueryrequest.moc"
