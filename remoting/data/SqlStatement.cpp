/*
 * Runs SQL either through libpq, on the connection a Qt driver already opened, or through a
 * QSqlQuery. The constructor picks the way, and the methods branch on m_query from then on. On
 * libpq, prepare() just rewrites the placeholders and the bind calls collect values; exec() sends
 * both and keeps the whole result in memory. next() then moves a row index over that result, and
 * value() turns the server's text into a QVariant. A table shared by the process, under a mutex,
 * remembers which statements a server session already holds.
 */
#include "SqlStatement.h"

#include "DataLog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlField>

#include <cmath>
#include <libpq-fe.h>

namespace kestrel {

namespace {

// Type OIDs of the built-in types (pg_type.h), as fixed as the protocol.
enum : Oid
{
    kBool = 16,
    kBytea = 17,
    kChar = 18,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestamptz = 1184,
    kNumeric = 1700,
};

// PostgreSQL stores the declared width of varchar and char with this much added: varchar(50) has
// the type modifier 54.
constexpr int kVarHeader = 4;

// Statements prepared on a session live as long as it does; which ones each session holds is
// kept here, by connection and server process (a new connection may get an old one's address).
// A session keeps at most kMaxPrepared: past that, statements are parsed on each run.
constexpr int kMaxPrepared = 256;

// What one server session holds. The entry is valid just while backendPid matches the connection's
// current server process.
struct PreparedNames
{
    int backendPid = 0;
    QSet<QByteArray> names;
};

// Guards g_prepared, which statements on different connections share.
QMutex g_preparedLock;
QHash<PGconn*, PreparedNames> g_prepared;

// The answer of preparedOn: the name is there, it may be prepared now, or the session has reached
// kMaxPrepared.
enum class Held
{
    Yes,
    No,
    Full
};

// Looks a name up and first empties the entry if the server process has changed. The name is
// tested before the limit, so a full session can still use what it holds. The lock is released on
// return; runPg prepares without it and then calls notePrepared.
Held preparedOn(PGconn* conn, const QByteArray& name)
{
    const int pid = PQbackendPID(conn);
    QMutexLocker lock(&g_preparedLock);
    PreparedNames& entry = g_prepared[conn];
    if (entry.backendPid != pid) {
        entry.backendPid = pid;
        entry.names.clear();
    }
    if (entry.names.contains(name))
        return Held::Yes;
    return entry.names.size() >= kMaxPrepared ? Held::Full : Held::No;
}

// To be called after PQprepare succeeded: a name noted without that would make later runs execute
// a statement the server does not know.
void notePrepared(PGconn* conn, const QByteArray& name)
{
    QMutexLocker lock(&g_preparedLock);
    g_prepared[conn].names.insert(name);
}

// Whether a value goes out as SQL NULL. QVariant::isNull() does not look inside the value in Qt 6,
// so null strings and byte arrays and invalid dates and times are tested by type. An empty string
// that is not null stays a value, ''.
bool isNullValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    default:
        return false;
    }
}

// Numbers get the shortest text that reads back as the same double, so 0.1 goes out as 0.1. The
// special values need PostgreSQL's own spellings.
QByteArray doubleText(double d)
{
    if (std::isnan(d))
        return QByteArrayLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

// The parameter's bytes, and whether they go in binary form (bytes: no escaping at all).
QByteArray parameterBytes(const QVariant& v, bool* binary)
{
    *binary = false;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        // '1' and '0' read as booleans and as the small integers most flags are kept in.
        return v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return QByteArray::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return QByteArray::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(v.toDouble());
    case QMetaType::QByteArray:
        *binary = true;
        return v.toByteArray();
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime: {
        // Wall-clock time, the way the data sets keep it: no zone is added or taken off.
        const QDateTime dt = v.toDateTime();
        return (dt.date().toString(Qt::ISODate) + QLatin1Char(' ') +
                dt.time().toString(QStringLiteral("HH:mm:ss.zzz")))
            .toLatin1();
    }
    default:
        return v.toString().toUtf8();
    }
}

QTime timeOf(QLatin1StringView text)
{
    return QTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

// Lets the unique_ptr free results with PQclear, as libpq requires.
void SqlStatement::ResultFree::operator()(pg_result* r) const
{
    PQclear(r);
}

// Either m_conn or m_query is set when this ends. The driver's handle is a QVariant around a raw
// pointer, so its type name is checked before the pointer is read out. The connection still
// belongs to the driver and is not closed here. A database that is not open falls back to
// QSqlQuery.
SqlStatement::SqlStatement(const QSqlDatabase& db) : m_db(db)
{
    if (db.isOpen() && db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
        const QVariant handle = db.driver()->handle();
        // The driver names the type by its typedef or by the struct behind it.
        const char* type = handle.typeName();
        if (handle.isValid() && (qstrcmp(type, "PGconn*") == 0 || qstrcmp(type, "pg_conn*") == 0))
            m_conn = *static_cast<PGconn* const*>(handle.constData());
    }
    if (!m_conn)
        m_query.emplace(db);
}

SqlStatement::~SqlStatement() = default;
SqlStatement::SqlStatement(SqlStatement&&) noexcept = default;
SqlStatement& SqlStatement::operator=(SqlStatement&&) noexcept = default;

// Has no effect on libpq, where the whole result is fetched at once.
void SqlStatement::setForwardOnly(bool forwardOnly)
{
    if (m_query)
        m_query->setForwardOnly(forwardOnly);
}

// On libpq nothing is sent yet and the return is true; a syntax error shows up in exec(). Name and
// run count are reset with the text, or the new text would run under the old statement's name.
bool SqlStatement::prepare(const QString& sql)
{
    m_binds.clear();
    m_addAt = 0;
    if (m_query)
        return m_query->prepare(sql);
    clearResult();
    m_names.clear();
    m_text = numberedPlaceholders(sql, &m_names);
    m_name.clear();
    m_runs = 0;
    m_error = QSqlError();
    return true;
}

void SqlStatement::bindValue(int position, const QVariant& value)
{
    if (m_query) {
        m_query->bindValue(position, value);
        return;
    }
    // Positions count from 0, so position 0 fills $1. Positions skipped over hold invalid variants
    // and are sent as NULL until they are bound.
    if (position >= m_binds.size())
        m_binds.resize(position + 1);
    m_binds[position] = value;
}

void SqlStatement::bindValue(const QString& placeholder, const QVariant& value)
{
    if (m_query) {
        m_query->bindValue(placeholder, value);
        return;
    }
    // The name is accepted with or without its colon, and its index in m_names is its bind
    // position. With names a and b, ":b" has index 1 and fills $2. On libpq a name the text does
    // not contain is ignored.
    const qsizetype at = m_names.indexOf(
        placeholder.startsWith(QLatin1Char(':')) ? placeholder.mid(1) : placeholder);
    if (at >= 0)
        bindValue(int(at), value);
}

void SqlStatement::addBindValue(const QVariant& value)
{
    if (m_query)
        m_query->addBindValue(value);
    else
        bindValue(m_addAt++, value);
}

bool SqlStatement::exec()
{
    if (m_query)
        return m_query->exec();
    // As with QSqlQuery, the values stay bound and the next added one is the first again.
    m_addAt = 0;
    return runPg(m_text, true);
}

// Binds and text of an earlier prepare() are dropped, and the SQL goes out as given, with no
// placeholder rewriting.
bool SqlStatement::exec(const QString& sql)
{
    if (m_query)
        return m_query->exec(sql);
    m_binds.clear();
    m_addAt = 0;
    m_text.clear();
    m_runs = 0;
    return runPg(sql.toUtf8(), false);
}

// Frees the result and puts the row index before the first row. Pointers taken from pgResult() are
// invalid afterwards.
void SqlStatement::clearResult()
{
    m_result.reset();
    m_row = -1;
    m_rows = 0;
}

// Sends the text and leaves either m_result or m_error filled. With binds, the first run goes out
// unnamed; from the second run on, the text is prepared on the server if the session has room, and
// then executed by name.
bool SqlStatement::runPg(const QByteArray& text, bool withBinds)
{
    clearResult();
    m_error = QSqlError();
    // A statement of the Qt driver still handing out its rows holds the connection: it is
    // read to its end first (its owner finds no more rows).
    if (PQtransactionStatus(m_conn) == PQTRANS_ACTIVE) {
        qCWarning(lcData) << "a statement ran while another one was still being read";
        // PQgetResult returns null once the running command has given its last result.
        while (PGresult* pending = PQgetResult(m_conn))
            PQclear(pending);
    }

    PGresult* result = nullptr;
    if (!withBinds) {
        // Text the caller composed of names alone: the simple protocol runs it as it is.
        result = PQexec(m_conn, text.constData());
    } else {
        const int n = int(m_binds.size());
        // Sized up front and kept until the call is over, because values[] points into these
        // arrays.
        std::vector<QByteArray> bytes(static_cast<size_t>(n));
        std::vector<const char*> values(size_t(n), nullptr);
        std::vector<int> lengths(size_t(n), 0);
        std::vector<int> formats(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            // The value pointer stays null, which is how libpq is told to send NULL.
            if (isNullValue(m_binds[i]))
                continue;
            bool binary = false;
            bytes[size_t(i)] = parameterBytes(m_binds[i], &binary);
            values[size_t(i)] = bytes[size_t(i)].constData();
            lengths[size_t(i)] = int(bytes[size_t(i)].size());
            formats[size_t(i)] = binary ? 1 : 0;
        }
        // Run 1 leaves m_name empty. Run 2 looks for the name and prepares it if needed, and run 3
        // goes straight to it. The name is derived from the text, so another object with the same
        // text on this session finds it already held.
        ++m_runs;
        if (m_runs > 1 && m_name.isEmpty()) {
            // The same text again within one piece of work: parse it once on the server.
            const QByteArray name =
                "kestrel_" +
                QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(24);
            const Held held = preparedOn(m_conn, name);
            if (held == Held::Yes) {
                m_name = name;
            } else if (held == Held::No) {
                std::unique_ptr<pg_result, ResultFree> made(
                    PQprepare(m_conn, name.constData(), text.constData(), 0, nullptr));
                if (PQresultStatus(made.get()) == PGRES_COMMAND_OK) {
                    notePrepared(m_conn, name);
                    m_name = name;
                } else {
                    // The server refused the text, so this result stands as the outcome of the run
                    // and goes through the error handling below.
                    result = made.release();
                }
            }
        }
        if (!result) {
            // No parameter types are given, so the server infers them from the statement. The last
            // 0 asks for results in text form, which fromPgText expects.
            result = m_name.isEmpty()
                         ? PQexecParams(m_conn, text.constData(), n, nullptr, values.data(),
                                        lengths.data(), formats.data(), 0)
                         : PQexecPrepared(m_conn, m_name.constData(), n, values.data(),
                                          lengths.data(), formats.data(), 0);
        }
    }
    // Ownership passes here, before the status is examined, so that each way out frees the result.
    m_result.reset(result);
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        // A command that returns no rows counts 0 here, so next() reports the end at once.
        m_rows = PQntuples(result);
        return true;
    }
    // Without a result there is no SQLSTATE, and the message comes from the connection. The state
    // points into the result, so m_error must be built before the result is freed.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString message =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn));
    m_error = QSqlError(QStringLiteral("QPSQL: Unable to create query"), message,
                        QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
    m_result.reset();
    return false;
}

// True after a successful command of either sort; isSelect() tells whether it returns rows.
bool SqlStatement::isActive() const
{
    return m_query ? m_query->isActive() : m_result != nullptr;
}

// Goes by what the server returned and not by the text, so an insert with a returning clause
// counts as a select on libpq.
bool SqlStatement::isSelect() const
{
    if (m_query)
        return m_query->isSelect();
    return m_result && PQresultStatus(m_result.get()) == PGRES_TUPLES_OK;
}

bool SqlStatement::next()
{
    if (m_query)
        return m_query->next();
    // At the end the index is parked on m_rows, outside the valid range, so value() gives nothing
    // and further calls stay false. With 2 rows it goes -1, 0, 1, 2.
    if (!m_result || m_row + 1 >= m_rows) {
        m_row = m_rows;
        return false;
    }
    ++m_row;
    return true;
}

bool SqlStatement::isNull(int column) const
{
    if (m_query)
        return m_query->isNull(column);
    // With no current row or no such column the answer is null, in line with value().
    if (!m_result || m_row < 0 || m_row >= m_rows || column < 0 ||
        column >= PQnfields(m_result.get()))
        return true;
    return PQgetisnull(m_result.get(), m_row, column);
}

QVariant SqlStatement::value(int column) const
{
    if (m_query)
        return m_query->value(column);
    const PGresult* r = m_result.get();
    if (!r || m_row < 0 || m_row >= m_rows || column < 0 || column >= PQnfields(r))
        return QVariant();
    const Oid oid = PQftype(r, column);
    // A NULL still carries its column's type, so a caller can tell a null integer from a null
    // text.
    if (PQgetisnull(r, m_row, column))
        return QVariant(metaTypeOf(oid));
    return fromPgText(oid, PQgetvalue(r, m_row, column), PQgetlength(r, m_row, column));
}

QSqlRecord SqlStatement::record() const
{
    if (m_query)
        return m_query->record();
    QSqlRecord out;
    const PGresult* r = m_result.get();
    if (!r)
        return out;
    for (int i = 0; i < PQnfields(r); ++i) {
        const Oid oid = PQftype(r, i);
        QSqlField field(QString::fromUtf8(PQfname(r, i)), metaTypeOf(oid));
        int length = PQfsize(r, i);
        // varchar(50) has size -1 and modifier 54, which gives 50. text has -1 for both and stays
        // -1, so SqlDataLoader makes it a Memo. numeric(10,2) has modifier 655366, whose upper
        // half is the precision 10.
        const int modifier = PQfmod(r, i);
        // The declared width of varchar(n) and char(n), as the Qt driver reports it.
        if (oid == kNumeric)
            length = modifier == -1 ? length : modifier >> 16;
        else if (length == -1 && modifier >= kVarHeader)
            length = modifier - kVarHeader;
        field.setLength(length);
        out.append(field);
    }
    return out;
}

int SqlStatement::numRowsAffected() const
{
    if (m_query)
        return m_query->numRowsAffected();
    if (!m_result)
        return -1;
    const char* tuples = PQcmdTuples(m_result.get());
    // PQcmdTuples gives an empty string for commands without a row count, and those are reported
    // as -1.
    return tuples && *tuples ? QByteArray(tuples).toInt() : -1;
}

QSqlError SqlStatement::lastError() const
{
    return m_query ? m_query->lastError() : m_error;
}

// On libpq just the result goes. Text, server-side name and binds stay, so the statement can run
// again without a new prepare().
void SqlStatement::finish()
{
    if (m_query)
        m_query->finish();
    else
        clearResult();
}

// Gives record() its column types and value() the type of a NULL. Types not listed are read as
// text.
QMetaType SqlStatement::metaTypeOf(unsigned int oid)
{
    switch (oid) {
    case kBool:
        return QMetaType::fromType<bool>();
    case kInt8:
        return QMetaType::fromType<qlonglong>();
    case kInt2:
    case kInt4:
        return QMetaType::fromType<int>();
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QMetaType::fromType<double>();
    case kBytea:
        return QMetaType::fromType<QByteArray>();
    case kDate:
        return QMetaType::fromType<QDate>();
    case kTime:
        return QMetaType::fromType<QTime>();
    case kTimestamp:
    case kTimestamptz:
        return QMetaType::fromType<QDateTime>();
    default:
        return QMetaType::fromType<QString>();
    }
}

// Converts one value in PostgreSQL's text form. The text must be null-terminated, as PQgetvalue
// gives it, since PQunescapeBytea takes no length.
QVariant SqlStatement::fromPgText(unsigned int oid, const char* text, int length)
{
    const QLatin1StringView latin(text, length);
    switch (oid) {
    case kBool:
        return QVariant(text[0] == 't');
    case kInt8:
        // The Qt driver's way: a value without a sign comes as unsigned.
        if (length > 0 && text[0] == '-')
            return QVariant(QByteArray::fromRawData(text, length).toLongLong());
        return QVariant(QByteArray::fromRawData(text, length).toULongLong());
    case kInt2:
    case kInt4:
        return QVariant(QByteArray::fromRawData(text, length).toInt());
    case kFloat4:
    case kFloat8:
    case kNumeric: {
        if (latin == QLatin1StringView("NaN"))
            return QVariant(std::nan(""));
        if (latin == QLatin1StringView("Infinity"))
            return QVariant(HUGE_VAL);
        if (latin == QLatin1StringView("-Infinity"))
            return QVariant(-HUGE_VAL);
        return QVariant(QByteArray::fromRawData(text, length).toDouble());
    }
    case kBytea: {
        // The hex form: \x4142 becomes the two bytes 41 and 42. Without that prefix the text is in
        // the escape form, which libpq decodes.
        if (length >= 2 && text[0] == '\\' && text[1] == 'x')
            return QVariant(QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2)));
        size_t size = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        // Copies the bytes, because the buffer is libpq's and is freed on the next line.
        QByteArray out(reinterpret_cast<const char*>(raw), qsizetype(size));
        PQfreemem(raw);
        return QVariant(out);
    }
    case kDate:
        return QVariant(QDate::fromString(latin, Qt::ISODate));
    case kTime:
        return QVariant(timeOf(latin));
    // The words infinity and -infinity have 8 and 9 characters, so the length test below turns
    // them into a null date-time.
    case kTimestamp:
    case kTimestamptz: {
        // "2024-05-01 08:30:00[.ffffff][+08]": the wall clock as written, kept as UTC.
        if (length < 10)
            return QVariant(QDateTime());
        const QDate date = QDate::fromString(QLatin1StringView(text, 10), Qt::ISODate);
        QTime time(0, 0);
        if (length > 11) {
            // The time starts after the separator at index 10 and ends at the sign of the offset.
            // In "2024-05-01 08:30:00+08" it takes indexes 11 to 18, with the sign at 19.
            int end = 11;
            while (end < length && text[end] != '+' && text[end] != '-')
                ++end;
            time = timeOf(QLatin1StringView(text + 11, end - 11));
            if (oid == kTimestamptz && end < length) {
                // With an offset present the moment is converted to UTC: 08:30:00+08 becomes
                // 00:30:00.
                const QDateTime zoned =
                    QDateTime::fromString(QLatin1StringView(text, 10) + QLatin1Char('T') +
                                              QLatin1StringView(text + 11, length - 11),
                                          Qt::ISODateWithMs);
                return QVariant(zoned.toUTC());
            }
        }
        return QVariant(QDateTime(date, time, Qt::UTC));
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

// Copies the text byte by byte and replaces placeholders on the way: "a=? and b=?" becomes "a=$1
// and b=$2". With names given, "a=:id or b=:id" becomes "a=$1 or b=$1" and names holds id once.
// The scan can work on UTF-8 bytes because the characters it looks for are ASCII, which do not
// occur inside a longer sequence.
QByteArray SqlStatement::numberedPlaceholders(const QString& sql, QStringList* names)
{
    const auto isNameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 16);
    int number = 0;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\'' || c == '"') {
            // A quoted literal or name, a doubled quote inside it included.
            qsizetype end = i + 1;
            while (end < in.size()) {
                if (in[end] == c) {
                    if (end + 1 < in.size() && in[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // Without a closing quote, end equals the text's size, and min() keeps the copy inside
            // it.
            out.append(in.constData() + i, std::min(end + 1, in.size()) - i);
            i = end;
        } else if (c == '-' && i + 1 < in.size() && in[i + 1] == '-') {
            const qsizetype end = in.indexOf('\n', i);
            const qsizetype stop = end < 0 ? in.size() : end;
            out.append(in.constData() + i, stop - i);
            // The loop's own step then lands on the newline, which is copied as ordinary text.
            i = stop - 1;
        } else if (c == '?') {
            out.append('$');
            out.append(QByteArray::number(++number));
        } else if (c == ':' && names && i + 1 < in.size() && isNameChar(in[i + 1]) &&
                   (i == 0 || (in[i - 1] != ':' && !isNameChar(in[i - 1])))) {
            // ":name", never a "::type" cast
            qsizetype end = i + 1;
            while (end < in.size() && isNameChar(in[end]))
                ++end;
            const QString name = QString::fromLatin1(in.constData() + i + 1, end - i - 1);
            qsizetype at = names->indexOf(name);
            if (at < 0) {
                names->append(name);
                at = names->size() - 1;
                ++number;
            }
            out.append('$');
            out.append(QByteArray::number(at + 1));
            i = end - 1;
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace kestrel
