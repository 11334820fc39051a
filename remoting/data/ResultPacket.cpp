#include "ResultPacket.h"

#include "DataError.h"
#include "DataPacket.h"
#include "DataSet.h"
#include "PacketWriting.h"
#include "SqlDataLoader.h"
#include "SqlStatement.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <array>
#include <charconv>
#include <libpq-fe.h>
#include <vector>

namespace kestrel {

using namespace packetwriting;

namespace {

enum : Oid
{
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kFloat4 = 700,
    kFloat8 = 701,
    kTimestamp = 1114,
    kNumeric = 1700,
};

// How a column's text from libpq becomes its packet value. Anything the direct ways do not
// take on (a zone, a fraction finer than milliseconds, NaN, bytea in the old escape form, the
// kinds that are rare in results) goes the data set's way: the Qt driver's value, converted
// for the field.
enum class Way
{
    Bytes,     // text kinds: libpq's UTF-8 as it is
    Integer,   // decimal text
    Double,    // decimal text
    Boolean,   // 't' or 'f'
    Hex,       // bytea as "\x…"
    Timestamp, // "yyyy-mm-dd hh:mm:ss[.fff]"
    Variant,
};

Way wayOf(const DataField& field, Oid oid)
{
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::WideText:
    case FieldKind::Memo:
        return SqlStatement::metaTypeOf(oid) == QMetaType::fromType<QString>() ? Way::Bytes
                                                                               : Way::Variant;
    case FieldKind::Integer:
        return oid == kInt2 || oid == kInt4 || oid == kInt8 ? Way::Integer : Way::Variant;
    case FieldKind::Float:
        return oid == kFloat4 || oid == kFloat8 || oid == kNumeric ? Way::Double : Way::Variant;
    case FieldKind::Boolean:
        return oid == kBool ? Way::Boolean : Way::Variant;
    case FieldKind::Blob:
        return oid == kBytea ? Way::Hex : Way::Variant;
    case FieldKind::DateTime:
        return oid == kTimestamp ? Way::Timestamp : Way::Variant;
    default:
        return Way::Variant;
    }
}

int varintSize(quint64 v)
{
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// At most the bytes a value of libpq's text of length bytes takes in the packet.
qsizetype valueBound(Way way, qsizetype length)
{
    switch (way) {
    case Way::Bytes:
        return length + varintSize(quint64(length));
    case Way::Integer: // a zig-zag varint never has more bytes than the digits plus one
        return std::min<qsizetype>(length + 1, 10);
    case Way::Double:
        return 8;
    case Way::Boolean:
        return 1;
    case Way::Hex:
        return length / 2 + varintSize(quint64(length));
    case Way::Timestamp:
        return 10;
    case Way::Variant:
        return length + 16;
    }
    return length + 16;
}

// Writes into one buffer sized beforehand to what the packet takes at most; it grows only if
// a converted value is longer than that bound allowed for.
class BufferWriter
{
public:
    explicit BufferWriter(qsizetype capacity)
        : m_out(std::max<qsizetype>(capacity, 16), Qt::Uninitialized), m_p(m_out.data()),
          m_end(m_p + m_out.size())
    {
    }

    char* room(qsizetype n)
    {
        if (m_end - m_p < n)
            grow(n);
        char* at = m_p;
        m_p += n;
        return at;
    }
    void bytes(const char* data, qsizetype size)
    {
        if (size > 0)
            std::memcpy(room(size), data, size_t(size));
    }
    void u8(quint8 v) { *room(1) = char(v); }
    void u16(quint16 v)
    {
        char* p = room(2);
        p[0] = char(v);
        p[1] = char(v >> 8);
    }
    void u32(quint32 v)
    {
        char* p = room(4);
        for (int i = 0; i < 4; ++i)
            p[i] = char(v >> (8 * i));
    }
    void varint(quint64 v)
    {
        if (m_end - m_p < 10)
            grow(10);
        while (v >= 0x80) {
            *m_p++ = char((v & 0x7f) | 0x80);
            v >>= 7;
        }
        *m_p++ = char(v);
    }
    void zigzag(qint64 v) { varint((quint64(v) << 1) ^ quint64(v >> 63)); }
    void f64(double v)
    {
        const quint64 bits = std::bit_cast<quint64>(v);
        char* p = room(8);
        for (int i = 0; i < 8; ++i)
            p[i] = char(bits >> (8 * i));
    }
    void str(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        varint(quint64(utf8.size()));
        bytes(utf8.constData(), utf8.size());
    }
    QByteArray take()
    {
        m_out.truncate(m_p - m_out.data());
        return std::move(m_out);
    }

private:
    void grow(qsizetype n)
    {
        const qsizetype used = m_p - m_out.data();
        m_out.resize(std::max(m_out.size() * 2, used + n));
        m_p = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }

    QByteArray m_out;
    char* m_p;
    char* m_end;
};

bool parseInteger(const char* text, int length, qint64* out)
{
    const auto [end, ec] = std::from_chars(text, text + length, *out);
    return ec == std::errc() && end == text + length;
}

bool parseDouble(const char* text, int length, double* out)
{
    // from_chars rounds correctly, as the Qt driver's conversion does; it leaves NaN and the
    // infinities as PostgreSQL spells them to the other way.
    if (length == 0 || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
        return false;
    const auto [end, ec] = std::from_chars(text, text + length, *out);
    return ec == std::errc() && end == text + length;
}

constexpr std::array<qint8, 256> kHexValues = [] {
    std::array<qint8, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 10; ++i)
        t['0' + i] = qint8(i);
    for (int i = 0; i < 6; ++i) {
        t['a' + i] = qint8(10 + i);
        t['A' + i] = qint8(10 + i);
    }
    return t;
}();

bool writeHex(BufferWriter& w, const char* text, int length)
{
    if (length < 2 || text[0] != '\\' || text[1] != 'x' || (length - 2) % 2 != 0)
        return false;
    const qsizetype size = (length - 2) / 2;
    const char* hex = text + 2;
    for (int i = 0; i < length - 2; ++i) {
        if (kHexValues[quint8(hex[i])] < 0)
            return false;
    }
    w.varint(quint64(size));
    char* to = w.room(size);
    for (qsizetype i = 0; i < size; ++i)
        to[i] = char((kHexValues[quint8(hex[2 * i])] << 4) | kHexValues[quint8(hex[2 * i + 1])]);
    return true;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// "yyyy-mm-dd hh:mm:ss" with up to three digits of fraction, as wall-clock milliseconds.
bool parseTimestamp(const char* t, int length, qint64* ms)
{
    if (length < 19 || length == 20 || length > 23)
        return false;
    int digits[14];
    static constexpr int at[14] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    for (int i = 0; i < 14; ++i) {
        const char c = t[at[i]];
        if (c < '0' || c > '9')
            return false;
        digits[i] = c - '0';
    }
    if (t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return false;
    int fraction = 0;
    if (length > 19) {
        if (t[19] != '.')
            return false;
        int scale = 100;
        for (int i = 20; i < length; ++i, scale /= 10) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            fraction += (t[i] - '0') * scale;
        }
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    const int hour = digits[8] * 10 + digits[9];
    const int minute = digits[10] * 10 + digits[11];
    const int second = digits[12] * 10 + digits[13];
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59)
        return false;
    *ms = daysFromCivil(year, month, day) * 86400000LL + hour * 3600000LL + minute * 60000LL +
          second * 1000LL + fraction;
    return true;
}

} // namespace

QList<DataField> ResultPacket::fields(SqlStatement& statement)
{
    if (!statement.isPostgres()) {
        QSqlQuery& query = statement.qtQuery();
        return SqlDataLoader::fieldsOf(
            query.record(), query.driver() && query.driver()->dbmsType() == QSqlDriver::SQLite);
    }
    return SqlDataLoader::fieldsOf(statement.record(), false);
}

QByteArray ResultPacket::encode(SqlStatement& statement)
{
    if (!statement.isPostgres()) {
        DataSet dataSet;
        SqlDataLoader::load(statement, dataSet);
        return DataPacket::encode(dataSet, false);
    }
    const PGresult* result = statement.pgResult();
    if (!statement.isActive() || !statement.isSelect() || !result)
        throw DataError(
            QStringLiteral("查询没有打开，无法读取数据：%1").arg(statement.lastError().text()));
    const QList<DataField> fields = SqlDataLoader::fieldsOf(statement.record(), false);
    const int columns = int(fields.size());
    const int firstRow = statement.pgRow();
    const int rowCount = std::max(0, PQntuples(result) - firstRow);
    const qsizetype nullBytes = (columns + 7) / 8;

    std::vector<Way> ways(size_t(columns), Way::Variant);
    std::vector<Oid> oids(size_t(columns), 0);
    for (int c = 0; c < columns; ++c) {
        oids[size_t(c)] = PQftype(result, c);
        ways[size_t(c)] = wayOf(fields[c], oids[size_t(c)]);
    }

    Counter header;
    writeHeader(header, kDataSetMagic, 0, fields);
    qsizetype bound = header.size() + 4 + qsizetype(rowCount) * nullBytes;
    for (int r = firstRow; r < firstRow + rowCount; ++r) {
        for (int c = 0; c < columns; ++c)
            bound += valueBound(ways[size_t(c)], PQgetlength(result, r, c));
    }

    BufferWriter w(bound);
    writeHeader(w, kDataSetMagic, 0, fields);
    w.u32(quint32(rowCount));
    // Per row: what the data set's way gives for the cells that take it, and the times read
    // ahead (a time that does not read takes the data set's way, which may make it NULL).
    std::vector<QVariant> converted(static_cast<size_t>(columns));
    std::vector<char> viaVariant(size_t(columns), 0);
    std::vector<qint64> times(size_t(columns), 0);
    const auto convert = [&](int r, int c) {
        const QVariant v = SqlStatement::fromPgText(oids[size_t(c)], PQgetvalue(result, r, c),
                                                    PQgetlength(result, r, c));
        return v.isNull() ? QVariant() : convertForField(fields[c], v);
    };
    for (int r = firstRow; r < firstRow + rowCount; ++r) {
        char* bits = w.room(nullBytes);
        std::memset(bits, 0, size_t(nullBytes));
        for (int c = 0; c < columns; ++c) {
            const Way way = ways[size_t(c)];
            bool isNull = PQgetisnull(result, r, c);
            viaVariant[size_t(c)] = way == Way::Variant;
            if (!isNull && way == Way::Timestamp &&
                !parseTimestamp(PQgetvalue(result, r, c), PQgetlength(result, r, c),
                                &times[size_t(c)]))
                viaVariant[size_t(c)] = 1;
            if (!isNull && viaVariant[size_t(c)]) {
                converted[size_t(c)] = convert(r, c);
                isNull = converted[size_t(c)].isNull();
            }
            if (isNull)
                bits[c / 8] = char(quint8(bits[c / 8]) | quint8(1u << (c % 8)));
        }
        // (bits is not used past here: the buffer may grow while values are written.)
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, r, c))
                continue;
            if (viaVariant[size_t(c)]) {
                if (!converted[size_t(c)].isNull())
                    writeVariantValue(w, fields[c].kind, converted[size_t(c)]);
                continue;
            }
            const char* text = PQgetvalue(result, r, c);
            const int length = PQgetlength(result, r, c);
            bool done = true;
            switch (ways[size_t(c)]) {
            case Way::Bytes:
                w.varint(quint64(length));
                w.bytes(text, length);
                break;
            case Way::Integer: {
                qint64 n = 0;
                done = parseInteger(text, length, &n);
                if (done)
                    w.zigzag(n);
                break;
            }
            case Way::Double: {
                double d = 0;
                done = parseDouble(text, length, &d);
                if (done)
                    w.f64(d);
                break;
            }
            case Way::Boolean:
                w.u8(text[0] == 't' ? 1 : 0);
                break;
            case Way::Hex:
                done = writeHex(w, text, length);
                break;
            case Way::Timestamp:
                w.zigzag(times[size_t(c)]);
                break;
            case Way::Variant:
                break;
            }
            // A number or bytes the direct ways did not read (NaN, the escape form): the
            // conversion of a value that is not NULL never gives NULL for these kinds.
            if (!done)
                writeVariantValue(w, fields[c].kind, convert(r, c));
        }
    }
    return w.take();
}

} // namespace kestrel
