/*
 * Turns QVariant values into typed XML elements and back. WriteValue chooses an xsi:type from the
 * value's type, and ReadValue resolves that name to its namespace and lets parseScalar rebuild the
 * value. Long base64 contents take a side road in both directions: an LQBulk placeholder with a
 * number stands in the XML, and the bytes wait in a list under that number. When writing,
 * SpliceBulk or SpliceBulkPieces puts the base64 back in; when reading, TLQXmlReader calls
 * ExtractBulk before parsing, and readText fetches the decoded bytes through TakeBulk.
 */
#include "LQValueCodec.h"

#include "ELQError.h"
#include "LQValue.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace LQValueCodec {

namespace {

// Type names are compared in the form "{namespace}local", the same form that Resolve returns, so
// the prefix a peer has chosen does not matter.
const QString XsdType = QStringLiteral("{%1}").arg(QLatin1String(XsdNs));
const QString LqType = QStringLiteral("{%1}").arg(QLatin1String(KestrelNs));
const QString EncArray = QStringLiteral("{%1}Array").arg(QLatin1String(SoapEncNs));

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// True when every character of text can be written as XML character data.
bool xmlSafe(const QString& text)
{
    const qsizetype size = text.size();
    const QChar* data = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        // A high surrogate is good only together with the low one behind it; the pair is passed as
        // one character.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < size && QChar::isLowSurrogate(data[i + 1].unicode())) {
                ++i;
                continue;
            }
            return false;
        }
        // What gets here is a control character, a low surrogate without its high one, or a unit
        // from 0xE000 up. Of these, isXmlChar accepts tab, CR, LF and 0xE000 to 0xFFFD.
        if (!isXmlChar(c))
            return false;
    }
    return true;
}

// The same name is spelled out in the placeholder texts of withPlaceholders, SpliceBulkPieces and
// SpliceBulk. These search for or produce the exact characters, so the element, its attribute and
// its form must be changed together.
const QString BulkElement = QStringLiteral("LQBulk");

void writeBase64(QXmlStreamWriter& writer, const QString& name, const QString& type,
                 const QByteArray& data, QByteArrayList* bulk)
{
    writer.writeStartElement(name);
    writer.writeAttribute(QStringLiteral("xsi:type"), type);
    // The threshold applies to the encoded length, not to the number of bytes. Without a list the
    // content is written inline whatever its length.
    if (bulk && TLQOutgoingText::Base64Size(data.size()) >= BulkThreshold) {
        // The bytes themselves are set aside (shared, not copied): their base64 form is made
        // only where the document is put together or sent.
        writer.writeEmptyElement(BulkElement);
        // The number is the list's size before the append, and so the index at which the bytes are
        // about to stand.
        writer.writeAttribute(QStringLiteral("n"), QString::number(bulk->size()));
        bulk->append(data);
    } else {
        writer.writeCharacters(QString::fromLatin1(data.toBase64()));
    }
    // Ends the value element; the placeholder was written as an empty element and needs no end
    // call of its own.
    writer.writeEndElement();
}

void writeTyped(QXmlStreamWriter& writer, const QString& name, const QString& type,
                const QString& text)
{
    writer.writeStartElement(name);
    writer.writeAttribute(QStringLiteral("xsi:type"), type);
    writer.writeCharacters(text);
    writer.writeEndElement();
}

// Gives the shortest text that reads back as the same double, so 0.1 is sent as "0.1". The three
// special names are the ones parseScalar compares with.
QString formatDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// At most 40 characters of the text are quoted, so a huge value does not fill the error message.
ELQError badValue(const QString& type, QStringView text)
{
    return ELQError(QStringLiteral("无效的 %1 值: %2").arg(type, text.left(40).toString()));
}

// The text content of the current element. When it is exactly one set-aside base64 run, that
// run comes back in raw already decoded (text empty), with no detour through a QString; raw
// stays null otherwise. A set-aside run encodes back to its very characters, so a value read
// as text still sees what was sent.
QString readText(TLQXmlReader& reader, QByteArray& raw)
{
    QString text;
    bool any = false;
    // Gives up the raw form once more content follows the run: its base64 goes into text and raw
    // becomes null, so the caller finds the content in one of the two.
    const auto spill = [&] {
        if (!raw.isNull()) {
            text = QString::fromLatin1(raw.toBase64());
            raw = QByteArray();
        }
    };
    while (true) {
        switch (reader.Next()) {
        // The reader may deliver one text in several pieces, so they are appended until the
        // value's end tag arrives.
        case QXmlStreamReader::Characters:
            spill();
            text.append(reader.Reader().text());
            any = true;
            break;
        case QXmlStreamReader::EndElement:
            return text;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::StartElement: {
            // The placeholder is the one child element a value may have, and it must be in no
            // namespace.
            if (reader.Reader().name() != BulkElement || !reader.Reader().namespaceUri().isEmpty())
                throw ELQError(
                    QStringLiteral("值中不应有子元素: %1").arg(reader.Reader().name().toString()));
            QByteArray run =
                reader.TakeBulk(reader.Reader().attributes().value(QStringLiteral("n")));
            // A run stays raw only as the first content. If the text "ab" came before it, any is
            // already true and the run is appended to text as base64 again.
            if (!any) {
                raw = std::move(run);
            } else {
                spill();
                text.append(QString::fromLatin1(run.toBase64()));
            }
            any = true;
            // Consumes the placeholder's own end tag; otherwise the EndElement case would take it
            // for the end of the value.
            reader.SkipElement();
            break;
        }
        default:
            reader.CheckError();
            throw ELQError(QStringLiteral("值元素不完整"));
        }
    }
}

QByteArray fromBase64(const QString& text, const QByteArray& raw, const QString& type)
{
    // A run that was set aside is already decoded. Otherwise the text has to be clean base64:
    // toLatin1 turns a character it cannot hold into '?', which is outside the alphabet and makes
    // the decoding fail.
    if (!raw.isNull())
        return raw;
    auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw badValue(type, text);
    return std::move(decoded.decoded);
}

// True when size base64 characters at data (as ExtractBulk finds them: the alphabet and '=')
// are the one canonical encoding of what they carry: groups of four, padding only at the end,
// no stray bits in the last group. Encoding their bytes again then gives back exactly those
// characters, and decoding them cannot fail.
bool isCanonicalBase64(const char* data, qsizetype size)
{
    // memchr looks at everything but the last two characters, so '=' can stand only there, and the
    // last test refuses a single '=' followed by something else.
    if (size < 4 || size % 4 != 0 || std::memchr(data, '=', size - 2) ||
        (data[size - 2] == '=' && data[size - 1] != '='))
        return false;
    // Only the last group can carry stray bits. "QQ==" decodes to "A" and encodes back to "QQ==";
    // "QR==" would carry the same byte with one bit too many, does not come back as itself and is
    // refused.
    const QByteArray last = QByteArray::fromRawData(data + size - 4, 4);
    const auto decoded =
        QByteArray::fromBase64Encoding(last, QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.toBase64() == last;
}

// A half-open range of offsets into the document: the '>' before begin and the '<' at end are not
// part of it.
struct TLQBulkRun
{
    qsizetype begin;
    qsizetype end;
    qsizetype size() const { return end - begin; }
};

// Standard base64 (padded) of size bytes at data, written to out; returns Base64Size(size).
qsizetype encodeBase64(const char* data, qsizetype size, char* out)
{
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* in = reinterpret_cast<const uchar*>(data);
    char* const start = out;
    qsizetype i = 0;
    for (; i + 3 <= size; i += 3) {
        // Three bytes form 24 bits that are cut into four groups of six. "Man" is 0x4D616E, which
        // gives 19, 22, 5 and 46, and so "TWFu".
        const quint32 v = quint32(in[i]) << 16 | quint32(in[i + 1]) << 8 | in[i + 2];
        out[0] = alphabet[v >> 18];
        out[1] = alphabet[(v >> 12) & 63];
        out[2] = alphabet[(v >> 6) & 63];
        out[3] = alphabet[v & 63];
        out += 4;
    }
    // One or two bytes are left over. The single byte 0x41 gives v = 0x410000, the values 16 and
    // 16, and so "QQ=="; with two bytes the third character carries data as well.
    if (i < size) {
        const bool two = i + 1 < size;
        const quint32 v = quint32(in[i]) << 16 | (two ? quint32(in[i + 1]) << 8 : 0);
        out[0] = alphabet[v >> 18];
        out[1] = alphabet[(v >> 12) & 63];
        out[2] = two ? alphabet[(v >> 6) & 63] : '=';
        out[3] = '=';
        out += 4;
    }
    return out - start;
}

// The value of each base64 character, 64 for the padding '=', -1 for any other byte.
constexpr std::array<qint8, 256> kBase64Values = [] {
    std::array<qint8, 256> values{};
    values.fill(-1);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        values[size_t(quint8(alphabet[i]))] = qint8(i);
    values[size_t('=')] = 64;
    return values;
}();

// Also true for '=', so a run takes in its padding; whether the padding stands in the right place
// is for isCanonicalBase64 to decide.
bool isBase64(char c)
{
    return kBase64Values[size_t(quint8(c))] >= 0;
}

// Decodes size characters that isCanonicalBase64 accepted, to out, which may be the very
// buffer they are in, at their place or before it: three bytes are written for every four
// characters read, so the writing never overtakes the reading.
qsizetype decodeCanonicalBase64(const char* in, qsizetype size, char* out)
{
    const auto value = [](char c) { return quint32(kBase64Values[size_t(quint8(c))]); };
    char* const start = out;
    // "QUI=" has padding 1 and carries two bytes, "QQ==" has padding 2 and carries one. A padded
    // last group is left out of the main loop, because the table value 64 of '=' would spoil the
    // bits.
    const qsizetype padding = in[size - 1] != '=' ? 0 : in[size - 2] == '=' ? 2 : 1;
    const qsizetype whole = padding ? size - 4 : size;
    for (qsizetype i = 0; i < whole; i += 4) {
        // All four characters are read into v before a byte is written; this matters when out is
        // the place the characters are read from.
        const quint32 v =
            value(in[i]) << 18 | value(in[i + 1]) << 12 | value(in[i + 2]) << 6 | value(in[i + 3]);
        out[0] = char(v >> 16);
        out[1] = char(v >> 8);
        out[2] = char(v);
        out += 3;
    }
    if (padding) {
        const qsizetype i = whole;
        // For "QQ==" this is 16 << 18 | 16 << 12 = 0x410000, whose top byte is the single byte
        // 0x41.
        const quint32 v = value(in[i]) << 18 | value(in[i + 1]) << 12 |
                          (padding == 1 ? value(in[i + 2]) << 6 : 0);
        *out++ = char(v >> 16);
        if (padding == 1)
            *out++ = char(v >> 8);
    }
    return out - start;
}

// The end of the base64 characters from at on. A run of megabytes is mostly passed eight
// characters at a time: any byte outside the alphabet makes their values' OR negative.
qsizetype skipBase64(const char* data, qsizetype at, qsizetype size)
{
    const auto value = [data](qsizetype i) { return kBase64Values[size_t(quint8(data[i]))]; };
    while (at + 8 <= size &&
           (value(at) | value(at + 1) | value(at + 2) | value(at + 3) | value(at + 4) |
            value(at + 5) | value(at + 6) | value(at + 7)) >= 0)
        at += 8;
    // Finds the exact end, either inside the block of eight that failed the test above or among
    // the last few characters.
    while (at < size && isBase64(data[at]))
        ++at;
    return at;
}

// The base64 runs ExtractBulk sets aside, in document order.
QList<TLQBulkRun> findBulkRuns(const QByteArray& document)
{
    const char* data = document.constData();
    const qsizetype size = document.size();
    QList<TLQBulkRun> runs;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] != '>')
            continue;
        qsizetype end = skipBase64(data, i + 1, size);
        // A run must reach from a '>' right up to a '<'. Base64 broken by white space, too short
        // or not canonical stays in the document and is decoded later by fromBase64.
        if (end - (i + 1) >= BulkThreshold && end < size && data[end] == '<' &&
            isCanonicalBase64(data + i + 1, end - (i + 1)))
            runs.append({i + 1, end});
        // Continues at end itself after the loop's increment: that character stopped the run and
        // may be another '>'.
        i = end - 1;
    }
    return runs;
}

// The document with a placeholder numbered from first in place of each run.
QByteArray withPlaceholders(const QByteArray& document, const QList<TLQBulkRun>& runs,
                            qsizetype first)
{
    qsizetype kept = document.size();
    for (const TLQBulkRun& run : runs)
        kept -= run.size();
    QByteArray out;
    // A placeholder takes 14 characters plus its digits, so 32 for each leaves ample room and the
    // buffer need not grow.
    out.reserve(kept + runs.size() * 32);
    qsizetype copied = 0;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        out.append(document.constData() + copied, runs.at(i).begin - copied);
        // Numbers start at first, so that they match the places in a list that may already hold
        // earlier runs.
        out.append("<LQBulk n=\"" + QByteArray::number(first + i) + "\"/>");
        copied = runs.at(i).end;
    }
    out.append(document.constData() + copied, document.size() - copied);
    return out;
}

QByteArray decodeRun(const char* data, qsizetype size)
{
    // Four characters give at most three bytes, and padding takes off one or two: eight characters
    // ending in "==" reserve 6 bytes and keep 4.
    QByteArray out(size / 4 * 3, Qt::Uninitialized);
    out.truncate(decodeCanonicalBase64(data, size, out.data()));
    return out;
}

// The result holds exactly T, so a qlonglong and a qulonglong stay distinct after the transfer.
// Text that does not fit, such as a minus sign for the unsigned type, is refused.
template <class T>
QVariant parseInteger(const QString& text, const QString& type)
{
    bool ok = false;
    T value{};
    if constexpr (std::is_signed_v<T>)
        value = text.trimmed().toLongLong(&ok);
    else
        value = text.trimmed().toULongLong(&ok);
    if (!ok)
        throw badValue(type, text);
    return QVariant::fromValue(value);
}

QVariant parseScalar(const QString& type, const QString& text, const QByteArray& raw)
{
    const bool base64Kind = type == XsdType + QLatin1String("base64Binary") ||
                            type == LqType + QLatin1String("DataPacket") ||
                            type == LqType + QLatin1String("UTF16");
    // A long text of another type can happen to look like base64 and have been set aside. It is
    // encoded back to the characters that were sent; the second call gets a null raw, so this
    // happens once at most.
    if (!raw.isNull() && !base64Kind)
        return parseScalar(type, QString::fromLatin1(raw.toBase64()), QByteArray());
    if (type == XsdType + QLatin1String("string"))
        return text;
    if (type == XsdType + QLatin1String("int")) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok)
            throw badValue(type, text);
        return value;
    }
    if (type == XsdType + QLatin1String("unsignedInt")) {
        bool ok = false;
        const uint value = text.trimmed().toUInt(&ok);
        if (!ok)
            throw badValue(type, text);
        return value;
    }
    if (type == XsdType + QLatin1String("long"))
        return parseInteger<qlonglong>(text, type);
    if (type == XsdType + QLatin1String("unsignedLong"))
        return parseInteger<qulonglong>(text, type);
    if (type == XsdType + QLatin1String("double")) {
        const QString t = text.trimmed();
        if (t == u"INF")
            return std::numeric_limits<double>::infinity();
        if (t == u"-INF")
            return -std::numeric_limits<double>::infinity();
        if (t == u"NaN")
            return std::numeric_limits<double>::quiet_NaN();
        bool ok = false;
        const double value = t.toDouble(&ok);
        if (!ok)
            throw badValue(type, text);
        return value;
    }
    if (type == XsdType + QLatin1String("boolean")) {
        const QString t = text.trimmed();
        if (t == u"true" || t == u"1")
            return true;
        if (t == u"false" || t == u"0")
            return false;
        throw badValue(type, text);
    }
    if (type == XsdType + QLatin1String("dateTime")) {
        // Empty text is how WriteValue sends an invalid QDateTime, so it is read back as one and
        // not refused. The date and time types below treat empty text in the same way.
        if (text.trimmed().isEmpty())
            return QDateTime();
        const QDateTime value = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        if (!value.isValid())
            throw badValue(type, text);
        return value;
    }
    if (type == XsdType + QLatin1String("date")) {
        const QDate value = QDate::fromString(text.trimmed(), Qt::ISODate);
        if (!value.isValid() && !text.trimmed().isEmpty())
            throw badValue(type, text);
        return value;
    }
    if (type == XsdType + QLatin1String("time")) {
        const QTime value = QTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        if (!value.isValid() && !text.trimmed().isEmpty())
            throw badValue(type, text);
        return value;
    }
    if (type == XsdType + QLatin1String("base64Binary"))
        return fromBase64(text, raw, type);
    if (type == LqType + QLatin1String("DataPacket"))
        return TLQDataPacket::ToVariant(fromBase64(text, raw, type));
    if (type == LqType + QLatin1String("UTF16")) {
        const QByteArray units = fromBase64(text, raw, type);
        // Each UTF-16 unit takes two bytes, so an odd count cannot be a whole text.
        if (units.size() % 2)
            throw badValue(type, text);
        QString value(units.size() / 2, Qt::Uninitialized);
        // The low byte comes first, whatever the machine's own order: the bytes 41 00 make the
        // unit 0x0041. WriteValue splits the units in the same order.
        for (qsizetype i = 0; i < value.size(); ++i)
            value[i] = QChar(char16_t(quint8(units[2 * i]) | (quint8(units[2 * i + 1]) << 8)));
        return value;
    }
    if (type == LqType + QLatin1String("Empty"))
        return QVariant();
    throw ELQError(QStringLiteral("未知的值类型: %1").arg(type));
}

} // namespace

// Has to be called right after the root's start element is begun, because the declarations attach
// to the open tag. WriteValue writes the prefixes xsi, xsd, lq and SOAP-ENC as literal text and
// relies on these bindings.
void DeclarePrefixes(QXmlStreamWriter& writer)
{
    writer.writeNamespace(QLatin1String(SoapEnvNs), QStringLiteral("SOAP-ENV"));
    writer.writeNamespace(QLatin1String(SoapEncNs), QStringLiteral("SOAP-ENC"));
    writer.writeNamespace(QLatin1String(XsdNs), QStringLiteral("xsd"));
    writer.writeNamespace(QLatin1String(XsiNs), QStringLiteral("xsi"));
    writer.writeNamespace(QLatin1String(KestrelNs), QStringLiteral("lq"));
}

// Writes CR and LF as numeric character references. An XML reader would turn a raw CR LF into a
// single LF, and a raw break would split the envelope, which has to stay on one line. "a", CR, LF,
// "b" goes out as a, reference 13, reference 10, b.
void WriteText(QXmlStreamWriter& writer, const QString& text)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        if (i > start)
            writer.writeCharacters(text.mid(start, i - start));
        writer.writeEntityReference(c == u'\r' ? QStringLiteral("#13") : QStringLiteral("#10"));
        start = i + 1;
    }
    // start is still 0 only if no break was found, and the text is then written whole, without a
    // copy. After a break at the very end nothing is left to write.
    if (start == 0)
        writer.writeCharacters(text);
    else if (start < size)
        writer.writeCharacters(text.mid(start));
}

void WriteValue(QXmlStreamWriter& writer, const QString& name, const QVariant& value,
                QByteArrayList* bulk)
{
    if (LQValue::IsEmpty(value)) {
        writer.writeStartElement(name);
        writer.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("lq:Empty"));
        writer.writeEndElement();
        return;
    }
    // Tested ahead of the switch, because the type id of TLQDataPacket is given out at run time
    // and cannot be a case label.
    if (LQValue::IsDataPacket(value)) {
        writeBase64(writer, name, QStringLiteral("lq:DataPacket"),
                    value.value<TLQDataPacket>().Data, bulk);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Nullptr:
        writer.writeStartElement(name);
        // Null is marked by xsi:nil alone; ReadValue looks for this attribute before it asks for a
        // type.
        writer.writeAttribute(QStringLiteral("xsi:nil"), QStringLiteral("true"));
        writer.writeEndElement();
        return;
    case QMetaType::QString: {
        const QString text = value.toString();
        // Text that XML cannot hold, for example with a zero character or half a surrogate pair,
        // travels as base64 of its UTF-16 units and so returns unit for unit.
        if (!xmlSafe(text)) {
            QByteArray units(text.size() * 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t c = text.at(i).unicode();
                units[2 * i] = char(c & 0xFF);
                units[2 * i + 1] = char(c >> 8);
            }
            writeBase64(writer, name, QStringLiteral("lq:UTF16"), units, bulk);
            return;
        }
        writer.writeStartElement(name);
        writer.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("xsd:string"));
        WriteText(writer, text);
        writer.writeEndElement();
        return;
    }
    // The narrower integer types are widened, so a short comes back as an int; likewise a float
    // comes back as a double.
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        writeTyped(writer, name, QStringLiteral("xsd:int"), QString::number(value.toInt()));
        return;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        writeTyped(writer, name, QStringLiteral("xsd:unsignedInt"),
                   QString::number(value.toUInt()));
        return;
    case QMetaType::LongLong:
    case QMetaType::Long:
        writeTyped(writer, name, QStringLiteral("xsd:long"), QString::number(value.toLongLong()));
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        writeTyped(writer, name, QStringLiteral("xsd:unsignedLong"),
                   QString::number(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        writeTyped(writer, name, QStringLiteral("xsd:double"), formatDouble(value.toDouble()));
        return;
    case QMetaType::Bool:
        writeTyped(writer, name, QStringLiteral("xsd:boolean"),
                   value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        writeTyped(writer, name, QStringLiteral("xsd:dateTime"),
                   dt.isValid() ? dt.toString(Qt::ISODateWithMs) : QString());
        return;
    }
    case QMetaType::QDate:
        writeTyped(writer, name, QStringLiteral("xsd:date"), value.toDate().toString(Qt::ISODate));
        return;
    case QMetaType::QTime:
        writeTyped(writer, name, QStringLiteral("xsd:time"),
                   value.toTime().toString(Qt::ISODateWithMs));
        return;
    case QMetaType::QByteArray:
        writeBase64(writer, name, QStringLiteral("xsd:base64Binary"), value.toByteArray(), bulk);
        return;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        // A QStringList is sent as a general array and therefore comes back as a QVariantList.
        const QVariantList items = value.toList();
        writer.writeStartElement(name);
        writer.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("SOAP-ENC:Array"));
        writer.writeAttribute(QStringLiteral("SOAP-ENC:arrayType"),
                              QStringLiteral("xsd:anyType[%1]").arg(items.size()));
        // Nested values share the one bulk list, so the numbers stay unique in the document and
        // rise in writing order, which the splicing relies on.
        for (const QVariant& item : items)
            WriteValue(writer, QStringLiteral("item"), item, bulk);
        writer.writeEndElement();
        return;
    }
    default:
        throw ELQError(QStringLiteral("无法传送此类型的值: %1")
                           .arg(QString::fromLatin1(value.metaType().name())));
    }
}

TLQXmlReader::TLQXmlReader(QByteArray document)
{
    // The long runs are taken out before the parser sees the text. Moving the document in leaves
    // it unshared if the caller gave it up, which lets ExtractBulk reuse its buffer.
    m_reader.addData(ExtractBulk(std::move(document), m_bulk));
}

QByteArray TLQXmlReader::TakeBulk(QStringView n)
{
    bool ok = false;
    const qsizetype index = n.toLongLong(&ok);
    // The number comes from the document, so it is checked against the list. A null entry means
    // the run has already been taken, and a second reference to it is refused.
    if (!ok || index < 0 || index >= m_bulk.size() || m_bulk.at(index).isNull())
        throw ELQError(QStringLiteral("无效的数据块引用: %1").arg(n.toString()));
    // Each run is read once; handing it over frees it as soon as its value lets go.
    return std::exchange(m_bulk[index], QByteArray());
}

TLQOutgoingText SpliceBulkPieces(const QByteArray& document, const QByteArrayList& bulk)
{
    TLQOutgoingText text;
    qsizetype from = 0;
    for (qsizetype i = 0; i < bulk.size(); ++i) {
        // Text never yields a raw '<', so the placeholder cannot be forged by a value.
        const QByteArray placeholder = "<LQBulk n=\"" + QByteArray::number(i) + "\"/>";
        // Placeholders stand in the document in the order of their numbers, so each search starts
        // behind the one before and the document is passed once.
        const qsizetype at = document.indexOf(placeholder, from);
        if (at < 0)
            throw ELQError(QStringLiteral("无法写出 SOAP 消息"));
        text.Append(document.mid(from, at - from));
        text.AppendBase64(bulk.at(i));
        from = at + placeholder.size();
    }
    // With nothing set aside, the document goes in as it is, without being cut.
    text.Append(from == 0 ? document : document.mid(from));
    return text;
}

QByteArray SpliceBulk(const QByteArray& document, const QByteArrayList& bulk)
{
    // One buffer of the final size; each run's base64 is written straight into its place,
    // so a packet of megabytes is neither encoded into a buffer of its own first nor
    // copied once more when the pieces are joined.
    struct Spot
    {
        qsizetype at;   // where the placeholder starts in document
        qsizetype size; // its length
    };
    QList<Spot> spots;
    spots.reserve(bulk.size());
    qsizetype total = document.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < bulk.size(); ++i) {
        // Text never yields a raw '<', so the placeholder cannot be forged by a value.
        const QByteArray placeholder = "<LQBulk n=\"" + QByteArray::number(i) + "\"/>";
        const qsizetype at = document.indexOf(placeholder, from);
        if (at < 0)
            throw ELQError(QStringLiteral("无法写出 SOAP 消息"));
        spots.append({at, placeholder.size()});
        // Exchanges the placeholder's length for the encoded length. A document of 100 bytes with
        // placeholder 0 (15 characters) for 3000 bytes comes to 100 + 4000 - 15 = 4085.
        total += TLQOutgoingText::Base64Size(bulk.at(i).size()) - placeholder.size();
        from = at + placeholder.size();
    }
    if (spots.isEmpty())
        return document;
    // The buffer starts uninitialized, so the pieces copied below have to fill exactly the total
    // counted above.
    QByteArray out(total, Qt::Uninitialized);
    char* to = out.data();
    from = 0;
    for (qsizetype i = 0; i < spots.size(); ++i) {
        const qsizetype literal = spots.at(i).at - from;
        std::memcpy(to, document.constData() + from, size_t(literal));
        to += literal;
        to += encodeBase64(bulk.at(i).constData(), bulk.at(i).size(), to);
        from = spots.at(i).at + spots.at(i).size;
    }
    std::memcpy(to, document.constData() + from, size_t(document.size() - from));
    return out;
}

QByteArray ExtractBulk(QByteArray document, QByteArrayList& bulk)
{
    const QList<TLQBulkRun> runs = findBulkRuns(document);
    if (runs.isEmpty())
        return document;
    // The list may already have entries; the new runs are numbered behind them.
    const qsizetype first = bulk.size();
    QByteArray out = withPlaceholders(document, runs, first);
    // The longest run of a document that is not shared is decoded where it lies, in the
    // document's own buffer: a long answer is then never held as text and as bytes at once.
    const auto longest =
        std::max_element(runs.cbegin(), runs.cend(),
                         [](const auto& a, const auto& b) { return a.size() < b.size(); }) -
        runs.cbegin();
    // Writing into the document is allowed only while nobody else shares its buffer. A shared
    // document has every run decoded into an array of its own.
    const bool inPlace = document.isDetached();
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const bool later = inPlace && i == longest;
        // The longest run gets an empty entry for now, which keeps the numbering right. It has to
        // be decoded last, because its bytes overwrite the front of the buffer, where other runs
        // may still lie as text.
        bulk.append(later ? QByteArray()
                          : decodeRun(document.constData() + runs.at(i).begin, runs.at(i).size()));
    }
    if (inPlace) {
        // decoded to the front of the buffer, straight from where the run lies
        QByteArray run = std::move(document);
        char* buffer = run.data();
        // The target is the start of the buffer and the source lies further back, which
        // decodeCanonicalBase64 allows. The same array, cut to the decoded length, then becomes
        // the entry.
        run.truncate(decodeCanonicalBase64(buffer + runs.at(longest).begin, runs.at(longest).size(),
                                           buffer));
        bulk[first + longest] = std::move(run);
    }
    return out;
}

// Every step through the document that should keep namespace prefixes resolvable goes through
// here. m_declarations is a stack of the bindings in force, and m_marks holds its height before
// each open element.
QXmlStreamReader::TokenType TLQXmlReader::Next()
{
    // An element's bindings are dropped one step late, when the reader leaves its end tag, so they
    // still hold while it stands there.
    if (m_reader.isEndElement() && !m_marks.isEmpty())
        m_declarations.resize(m_marks.takeLast());
    const QXmlStreamReader::TokenType token = m_reader.readNext();
    if (token == QXmlStreamReader::DTD)
        throw ELQError(QStringLiteral("SOAP 消息中不允许 DTD"));
    if (token == QXmlStreamReader::StartElement) {
        // If the envelope declares five prefixes, its mark is 0 and the height 5; an operation
        // declaring NS1 gets mark 5 and height 6, and leaving it returns the height to 5.
        m_marks.append(m_declarations.size());
        for (const QXmlStreamNamespaceDeclaration& d : m_reader.namespaceDeclarations())
            m_declarations.append({d.prefix().toString(), d.namespaceUri().toString()});
    }
    return token;
}

// Expects the reader on the parent's start tag or on the end tag of a child that was read
// completely; otherwise a grandchild would be taken for the next child. False means the reader now
// stands on the parent's end tag. Text and comments in between are passed over.
bool TLQXmlReader::NextChildElement()
{
    while (true) {
        switch (Next()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
            return false;
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::EndDocument:
            CheckError();
            throw ELQError(QStringLiteral("SOAP 消息不完整"));
        default:
            break;
        }
    }
}

// Starts on an element's start tag, which is the depth of 1, and stops on the matching end tag. It
// steps with Next so that the namespace stack stays balanced.
void TLQXmlReader::SkipElement()
{
    int depth = 1;
    while (depth > 0) {
        switch (Next()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::EndDocument:
            CheckError();
            throw ELQError(QStringLiteral("SOAP 消息不完整"));
        default:
            break;
        }
    }
}

// Expands a prefixed name found in an attribute's value, where the XML reader does not resolve
// prefixes itself.
QString TLQXmlReader::Resolve(QStringView qname) const
{
    const qsizetype colon = qname.indexOf(u':');
    const QStringView prefix = colon < 0 ? QStringView() : qname.left(colon);
    const QStringView local = colon < 0 ? qname : qname.mid(colon + 1);
    // The search runs from the innermost declaration outwards, so a prefix bound again further in
    // wins. A name without a colon has an empty prefix and finds the default namespace, if there
    // is one.
    for (qsizetype i = m_declarations.size() - 1; i >= 0; --i) {
        if (m_declarations.at(i).first == prefix)
            return QLatin1Char('{') + m_declarations.at(i).second + QLatin1Char('}') +
                   local.toString();
    }
    // An undeclared prefix gives an empty namespace; parseScalar knows no such type and refuses
    // the value.
    return QStringLiteral("{}") + local.toString();
}

void TLQXmlReader::CheckError() const
{
    if (m_reader.hasError())
        throw ELQError(QStringLiteral("无效的 SOAP 消息: %1").arg(m_reader.errorString()));
}

// Expects the reader on the value's start tag and leaves it on the matching end tag in every
// branch, which is what lets callers loop with NextChildElement.
QVariant ReadValue(TLQXmlReader& reader, int depth)
{
    // Each array level is one more recursive call, so the limit bounds the use of the stack.
    if (depth > MaxDepth)
        throw ELQError(QStringLiteral("数组嵌套过深"));
    const QXmlStreamAttributes attributes = reader.Reader().attributes();
    const QStringView nil = attributes.value(QLatin1String(XsiNs), QStringLiteral("nil"));
    if (nil == u"true" || nil == u"1") {
        reader.SkipElement();
        return LQValue::Null();
    }
    const QStringView typeName = attributes.value(QLatin1String(XsiNs), QStringLiteral("type"));
    // An element without a type is read as text. The name is resolved before the reader moves on,
    // while the element's own declarations are in force.
    const QString type =
        typeName.isEmpty() ? XsdType + QLatin1String("string") : reader.Resolve(typeName);
    if (type == EncArray) {
        QVariantList items;
        // The length follows from the children that are present; the count in arrayType is not
        // consulted.
        while (reader.NextChildElement())
            items.append(ReadValue(reader, depth + 1));
        return items;
    }
    QByteArray raw;
    const QString text = readText(reader, raw);
    return parseScalar(type, text, raw);
}

} // namespace LQValueCodec
