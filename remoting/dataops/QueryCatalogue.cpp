/*
 * Reads the named queries of a saved data set into a hash keyed by name, from which find then
 * serves them. Loading goes row by row: it picks the text by the catalogue's TextChoice, reads the
 * flags and parses the slot marks, each a list of "slot=value" parts divided by semicolons. One
 * mark that does not parse refuses the entire file. The rows are gathered in a local hash and
 * moved into the member at the end, so a failed load leaves the catalogue empty, not half filled.
 */
#include "QueryCatalogue.h"

#include "DataOpsLog.h"
#include "SqlIdentifiers.h"

#include <AnalyseRawForms.h>
#include <DataError.h>
#include <DataSet.h>

namespace kestrel {

namespace {
const QString kName = QStringLiteral("functionname");
const QString kQuery = QStringLiteral("query");
const QString kMemo = QStringLiteral("memo");
const QString kBeforeLogin = QStringLiteral("beforelogin");
const QString kSession = QStringLiteral("sessionparams");
const QString kRaw = QStringLiteral("rawidents");
const QString kOwnSecrets = QStringLiteral("ownsecrets");
const QString kRawForms = QStringLiteral("rawforms");

bool isSlot(const QString& text)
{
    // A slot is "@" or "&" followed by a plain identifier; the size test refuses a lone "@".
    return text.size() > 1 &&
           (text.front() == QLatin1Char('@') || text.front() == QLatin1Char('&')) &&
           SqlIdentifiers::isPlain(QStringView(text).mid(1));
}

bool splitMark(const QString& part, QString* slot, QString* rest)
{
    // The first "=" divides, so "@User=user_id" gives "@User" and "user_id". Both outputs are
    // written before they are judged and mean nothing when the result is false.
    const qsizetype eq = part.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *slot = part.left(eq).trimmed();
    *rest = part.mid(eq + 1).trimmed();
    return isSlot(*slot) && !rest->isEmpty();
}
} // namespace

QueryCatalogue::QueryCatalogue(TextChoice choice) : m_choice(choice) {}

bool QueryCatalogue::sessionFieldFromName(const QString& name, SessionField* field)
{
    static const QHash<QString, SessionField> names{
        {QStringLiteral("user_id"), SessionField::UserId},
        {QStringLiteral("user_name"), SessionField::UserName},
        {QStringLiteral("right_group"), SessionField::RightGroupId},
        {QStringLiteral("department_id"), SessionField::DepartmentId}};
    // The match is exact, letter case included: "User_ID" is not found, and the mark that holds it
    // fails to parse.
    const auto it = names.constFind(name);
    if (it == names.cend())
        return false;
    *field = *it;
    return true;
}

bool QueryCatalogue::parseSessionParams(const QString& text, QMap<QString, SessionField>* params)
{
    // An empty text is valid and gives an empty map. On failure the map may keep the parts read so
    // far, so callers must go by the result.
    params->clear();
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString slot, name;
        SessionField field;
        // Only quoted slots take session values (an "&" slot would paste the value raw).
        if (!splitMark(part, &slot, &name) || !slot.startsWith(QLatin1Char('@')) ||
            !sessionFieldFromName(name, &field))
            return false;
        params->insert(slot, field);
    }
    return true;
}

namespace {
// "&Name=a,b;&Other=c": each name of a list must pass accept.
template <typename Accept>
bool parseRawLists(const QString& text, QMap<QString, QStringList>* lists, Accept accept)
{
    lists->clear();
    // Empty parts between semicolons are skipped, but an empty name between commas is kept by the
    // inner split and has to pass accept like the others. A slot named twice keeps its last list.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString slot, list;
        if (!splitMark(part, &slot, &list) || slot.front() != QLatin1Char('&'))
            return false;
        QStringList names;
        for (const QString& name : list.split(QLatin1Char(','))) {
            if (!accept(name.trimmed()))
                return false;
            names.append(name.trimmed());
        }
        lists->insert(slot, names);
    }
    return true;
}
} // namespace

bool QueryCatalogue::parseRawIdentifiers(const QString& text, QMap<QString, QStringList>* idents)
{
    return parseRawLists(text, idents,
                         [](const QString& name) { return SqlIdentifiers::isQualified(name); });
}

bool QueryCatalogue::parseRawForms(const QString& text, QMap<QString, QStringList>* forms)
{
    return parseRawLists(text, forms,
                         [](const QString& name) { return AnalyseRawForms::isFormName(name); });
}

bool QueryCatalogue::load(const QString& path, QString* error)
{
    // Cleared here as well as in loadFromDataSet, because a file that cannot be read never gets
    // that far and must not leave the old entries in place.
    m_entries.clear();
    DataSet dataSet;
    try {
        dataSet.loadFromFile(path);
    } catch (const DataError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return loadFromDataSet(dataSet, error);
}

bool QueryCatalogue::loadFromDataSet(const DataSet& dataSet, QString* error)
{
    m_entries.clear();
    const int nameField = dataSet.fieldIndex(kName);
    const int queryField = dataSet.fieldIndex(kQuery);
    const int memoField = dataSet.fieldIndex(kMemo);
    if (nameField < 0 || queryField < 0 || memoField < 0) {
        if (error)
            *error = QStringLiteral("查询目录缺少字段 functionname、query 或 memo");
        return false;
    }
    // The mark columns are optional: a negative index means the file lacks the column, and the
    // entry then keeps its default, false or an empty map.
    const int beforeField = dataSet.fieldIndex(kBeforeLogin);
    const int sessionField = dataSet.fieldIndex(kSession);
    const int rawField = dataSet.fieldIndex(kRaw);
    const int ownSecretsField = dataSet.fieldIndex(kOwnSecrets);
    const int rawFormsField = dataSet.fieldIndex(kRawForms);
    QHash<QString, NamedQueryEntry> entries;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        NamedQueryEntry entry;
        entry.name = dataSet.textAt(row, nameField);
        const QString memo = dataSet.textAt(row, memoField);
        // A memo of blanks counts as empty, yet the text that is chosen is stored untrimmed.
        entry.text = (m_choice == TextChoice::MemoOrQuery && !memo.trimmed().isEmpty())
                         ? memo
                         : dataSet.textAt(row, queryField);
        if (beforeField >= 0)
            entry.beforeLogin = dataSet.valueAt(row, beforeField).toBool();
        if (ownSecretsField >= 0)
            entry.ownSecrets = dataSet.valueAt(row, ownSecretsField).toBool();
        // Each test looks at the index first, so a parser runs only for a column that exists. This
        // check comes before the test for a repeated name, so a bad mark fails the load even in a
        // row that would be passed over.
        if ((sessionField >= 0 &&
             !parseSessionParams(dataSet.textAt(row, sessionField), &entry.sessionParams)) ||
            (rawField >= 0 &&
             !parseRawIdentifiers(dataSet.textAt(row, rawField), &entry.rawIdentifiers)) ||
            (rawFormsField >= 0 &&
             !parseRawForms(dataSet.textAt(row, rawFormsField), &entry.rawForms))) {
            if (error)
                *error = QStringLiteral("查询目录中“%1”的标记无法识别").arg(entry.name);
            return false;
        }
        // The first row of a name wins, as a lookup from the top of the file would find it.
        if (!entries.contains(entry.name))
            entries.insert(entry.name, entry);
    }
    m_entries = std::move(entries);
    qCDebug(lcDataOps) << "query catalogue:" << m_entries.size() << "named queries";
    return true;
}

const NamedQueryEntry* QueryCatalogue::find(const QString& name) const
{
    // The pointer leads into m_entries, so it must not be kept across a later load or beyond the
    // life of this catalogue.
    const auto it = m_entries.constFind(name);
    return it == m_entries.cend() ? nullptr : &*it;
}

} // namespace kestrel
