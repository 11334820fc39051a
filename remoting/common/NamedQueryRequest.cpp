/*
 * Turns a NamedQueryRequest into one flat text and back. Encoding builds the two value lists first
 * and then wraps them and the three name texts as length-prefixed fields; decoding peels off the
 * five outer fields and then runs a second reader over each value field. Results are built in
 * locals and assigned to the caller's output last, so a failed call leaves that output as it was.
 * Lengths count GBK bytes while positions count QString characters, and GbkText converts between
 * the two.
 */
#include "NamedQueryRequest.h"
#include "ErrorOut.h"

#include "GbkText.h"
#include "QueryValue.h"

#include <QLocale>

#include <cmath>

namespace kestrel {

namespace {

// The width of each length and of the count that opens a value list. kMaxLength is the largest
// number that fits it, so the two have to change together.
constexpr qsizetype kLengthDigits = 6;

QString formatError(const QString& detail)
{
    return QStringLiteral("查询请求格式错误：") + detail;
}

// The length is checked before out is touched, so a refused field adds nothing. Fields appended
// earlier do stay in out, which is why callers pass a local text and drop it on false.
bool appendField(QString& out, const QString& content, QString* error)
{
    QString length;
    if (!NamedQueryRequestCodec::EncodeLength6(GbkText::byteLength(content), &length, error))
        return false;
    out += length;
    out += content;
    return true;
}

// Reads the texts of a request or a value list from left to right, refusing anything
// that would take it past the end.
class Reader
{
public:
    // Only a view is kept: the text must outlive the reader and the views that readText hands out.
    explicit Reader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_text.size() - m_pos; }

    // m_pos moves only after all six digits have passed, so a refused length is reported at its
    // first digit.
    bool readLength(qsizetype* value, QString* error)
    {
        if (remaining() < kLengthDigits) {
            setError(error, formatError(QStringLiteral("位置 %1 处的长度不完整").arg(m_pos)));
            return false;
        }
        qsizetype result = 0;
        for (qsizetype k = 0; k < kLengthDigits; ++k) {
            const QChar ch = m_text[m_pos + k];
            // A plain range test, because QChar::isDigit also accepts the digits of other scripts,
            // for which subtracting '0' below would not give the digit's value.
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) {
                setError(error,
                         formatError(QStringLiteral("位置 %1 处的长度不是六位数字").arg(m_pos)));
                return false;
            }
            result = result * 10 + (ch.unicode() - u'0');
        }
        m_pos += kLengthDigits;
        *value = result;
        return true;
    }

    // Takes the length in bytes and finds the matching end index. For "客户" a length of 4 ends two
    // characters on, while 3 would cut the second character in half and is refused without moving
    // m_pos.
    bool readText(qsizetype bytes, QStringView* out, QString* error)
    {
        const qsizetype end = GbkText::advance(m_text, m_pos, bytes);
        if (end < 0) {
            setError(error,
                     formatError(QStringLiteral("位置 %1 处声明的长度 %2 超出了数据或截断了字符")
                                     .arg(m_pos)
                                     .arg(bytes)));
            return false;
        }
        *out = m_text.sliced(m_pos, end - m_pos);
        m_pos = end;
        return true;
    }

    bool readField(QStringView* out, QString* error)
    {
        qsizetype length = 0;
        return readLength(&length, error) && readText(length, out, error);
    }

    bool readChar(QChar* out, QString* error)
    {
        if (atEnd()) {
            setError(error, formatError(QStringLiteral("位置 %1 处数据提前结束").arg(m_pos)));
            return false;
        }
        *out = m_text[m_pos++];
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// The integer reading comes first because a double cannot hold every whole number above 2^53. "12"
// becomes the integer 12 and "12.5" a double; a whole number too large for 64 bits also falls
// through to double.
bool decodeNumber(QStringView text, QVariant* value)
{
    const QLocale c = QLocale::c();
    bool ok = false;
    const qlonglong integer = c.toLongLong(text, &ok);
    if (ok) {
        *value = integer;
        return true;
    }
    const double number = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

} // namespace

bool NamedQueryRequestCodec::EncodeLength6(qsizetype length, QString* out, QString* error)
{
    // The width given to arg below is a minimum, not a limit: 1000000 would be written with seven
    // digits and shift everything the reader takes after it.
    if (length < 0 || length > kMaxLength) {
        setError(error, QStringLiteral("长度太长，无法组合出查询条件！"));
        return false;
    }
    *out = QStringLiteral("%1").arg(length, kLengthDigits, 10, QLatin1Char('0'));
    return true;
}

bool NamedQueryRequestCodec::EncodeValueList(const QVariantList& values, QString* out,
                                             QString* error)
{
    QString list;
    if (!EncodeLength6(values.size(), &list, error))
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i];
        switch (QueryValue::kind(value)) {
        case QueryValue::Kind::Null:
            list += QLatin1Char('3');
            break;
        case QueryValue::Kind::Number:
            list += QLatin1Char('0');
            if (!appendField(list, QueryValue::numberText(value), error))
                return false;
            break;
        case QueryValue::Kind::Text:
            list += QLatin1Char('1');
            if (!appendField(list, QueryValue::text(value), error))
                return false;
            break;
        case QueryValue::Kind::Boolean:
            list += value.toBool() ? QStringLiteral("2000004true") : QStringLiteral("2000005false");
            break;
        // The count is already written at the head of the list, so a value that cannot be sent has
        // to fail the whole list; skipping it would leave the count one too high.
        case QueryValue::Kind::Other:
            setError(error, QStringLiteral("第 %1 个值的类型（%2）无法作为查询条件传送")
                                .arg(i + 1)
                                .arg(QString::fromLatin1(value.typeName())));
            return false;
        }
    }
    *out = list;
    return true;
}

bool NamedQueryRequestCodec::Encode(const NamedQueryRequest& request, QString* out, QString* error)
{
    // Stands in for an empty side of the request. Decoding does not undo this: the request comes
    // back with one Null in its value list, and encoding that again gives the same text.
    static const QVariantList kOneNull{QVariant()};
    QString condValues;
    QString paramValues;
    const bool noConditions = request.condFields.isEmpty() && request.condValues.isEmpty();
    const bool noParameters = request.paramNames.isEmpty() && request.paramValues.isEmpty();
    // The lists must be complete before they are appended, since the byte length of the whole list
    // goes in front of it. The 999999 limit therefore holds for a list as a whole as well as for
    // each value in it.
    if (!EncodeValueList(noConditions ? kOneNull : request.condValues, &condValues, error) ||
        !EncodeValueList(noParameters ? kOneNull : request.paramValues, &paramValues, error))
        return false;
    QString text;
    if (!appendField(text, request.queryName, error) ||
        !appendField(text, request.condFields, error) || !appendField(text, condValues, error) ||
        !appendField(text, request.paramNames, error) || !appendField(text, paramValues, error))
        return false;
    *out = text;
    return true;
}

bool NamedQueryRequestCodec::DecodeValueList(QStringView text, QVariantList* values, QString* error)
{
    Reader reader(text);
    qsizetype count = 0;
    if (!reader.readLength(&count, error))
        return false;
    // Every entry takes at least one character; a larger count cannot be genuine, and
    // nothing is reserved for it.
    if (count > reader.remaining()) {
        setError(error, formatError(QStringLiteral("值的个数 %1 超出了数据").arg(count)));
        return false;
    }
    QVariantList decoded;
    decoded.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        QChar type;
        if (!reader.readChar(&type, error))
            return false;
        if (type == QLatin1Char('3')) {
            decoded.append(QVariant());
            continue;
        }
        if (type != QLatin1Char('0') && type != QLatin1Char('1') && type != QLatin1Char('2')) {
            // readChar has already stepped past the type digit, hence the position less one.
            setError(error, formatError(QStringLiteral("位置 %1 处的值类型“%2”未知")
                                            .arg(reader.position() - 1)
                                            .arg(type)));
            return false;
        }
        QStringView field;
        if (!reader.readField(&field, error))
            return false;
        if (type == QLatin1Char('0')) {
            QVariant number;
            if (!decodeNumber(field, &number)) {
                setError(error, formatError(QStringLiteral("“%1”不是数值").arg(field.toString())));
                return false;
            }
            decoded.append(number);
        } else if (type == QLatin1Char('1')) {
            decoded.append(field.toString());
        } else {
            decoded.append(field == QLatin1String("true"));
        }
    }
    // Catches a count lower than the entries present: "00000133" announces one value, reads one
    // Null and still has a "3" left.
    if (!reader.atEnd()) {
        setError(error, formatError(QStringLiteral("值列表末尾有多余的数据")));
        return false;
    }
    *values = decoded;
    return true;
}

bool NamedQueryRequestCodec::Decode(const QString& text, NamedQueryRequest* request, QString* error)
{
    Reader reader(text);
    QStringView name;
    QStringView condFields;
    QStringView condValues;
    QStringView paramNames;
    QStringView paramValues;
    if (!reader.readField(&name, error) || !reader.readField(&condFields, error) ||
        !reader.readField(&condValues, error) || !reader.readField(&paramNames, error) ||
        !reader.readField(&paramValues, error))
        return false;
    if (!reader.atEnd()) {
        setError(error, formatError(QStringLiteral("请求末尾有多余的数据")));
        return false;
    }
    NamedQueryRequest decoded;
    decoded.queryName = name.toString();
    decoded.condFields = condFields.toString();
    decoded.paramNames = paramNames.toString();
    // Each list gets a reader of its own, so positions in its error messages count from the start
    // of that value field, not of the request.
    if (!DecodeValueList(condValues, &decoded.condValues, error) ||
        !DecodeValueList(paramValues, &decoded.paramValues, error))
        return false;
    *request = decoded;
    return true;
}

} // namespace kestrel
