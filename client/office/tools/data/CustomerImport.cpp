/*
 * Imports the rows of a source table as customers with a main contact. RunImport finds the owner,
 * reads the rows and sends them in chunks through prepareRow, which refuses unusable ones;
 * importChunk stores the rest in one update call, and importRowByRow repeats the chunk singly if
 * that call fails. Both ways build their records with appendCustomer and appendContact in two
 * shared data sets, so pending changes must be applied or cancelled before further rows follow.
 * The targets, the mapping and sourceColumns must be set before a run, since they decide which
 * cell feeds which column.
 */
#include "CustomerImport.h"

#include "ClientError.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "ImportSource.h"

#include <DataSet.h>
#include <QueryValue.h>

using kestrel::DataSet;
using Rules = LoadDataRules;

namespace {
const QString kCustomers = QStringLiteral("pmx_LoadDataComtomers");
const QString kContacts = QStringLiteral("pmx_LoadDataCust_Bond_Man");
// Names both the data set and the query that fills it in existingValues.
const QString kExisting = QStringLiteral("pmx_LoadDataExisting");
const QString kNoOwner = QStringLiteral("请选择所属人员！");
} // namespace

CustomerImport::CustomerImport(TDM_ClientForm& client) : m_client(client)
{
    FillTargetCaptions();
}

// Replaces the two target lists only. Mappings made earlier stay as they are until mapColumns
// builds them again.
void CustomerImport::FillTargetCaptions()
{
    const auto field = [this](const QString& name) { return m_client.fieldCaption(name); };
    const auto table = [this](const QString& name) {
        return CustomCaptions::caption(m_client.CustomTableName(), name, name);
    };
    customerTargets = Rules::customerTargets(field, table);
    contactTargets = Rules::contactTargets(field);
}

// The mappings are built from the targets, which the constructor has already filled. The order of
// columns must be that of the cells in a source row, because sourceValue finds a cell by the
// position of its column name.
void CustomerImport::mapColumns(const QStringList& columns)
{
    sourceColumns = columns;
    customerMapping = Rules::initialMapping(customerTargets, columns);
    contactMapping = Rules::initialMapping(contactTargets, columns);
}

// Asked for anew by each method that needs it. The import relies on getting the same set every
// time: appendCustomer posts into it, and importChunk or ImportCustomerRow then applies or cancels
// what was posted.
DataSet* CustomerImport::customerRows() const
{
    return m_client.module(QStringLiteral("DM_ToolsForm"))->addDataSet(kCustomers);
}

DataSet* CustomerImport::contactRows() const
{
    return m_client.module(QStringLiteral("DM_ToolsForm"))->addDataSet(kContacts);
}

// Passes the list through OpenDataSetForUser on each call, so ownerId and lookupKey need no
// separate opening step before they read it.
DataSet* CustomerImport::baseList(const QString& name) const
{
    DataSet* list = m_client.baseData()->addDataSet(name);
    m_client.OpenDataSetForUser(*list, false);
    return list;
}

// Compares names exactly and takes the first match. An empty name skips the loop and gives an
// empty id, just as an unknown one does, and RunImport turns both into the same error.
QString CustomerImport::ownerId(const QString& ownerName) const
{
    const DataSet* users = baseList(QStringLiteral("pmx_User_Sale_Man"));
    const int name = users->indexOf(u"User_Sale_Man_Name");
    for (int row = 0; !ownerName.isEmpty() && row < users->recordCount(); ++row) {
        if (users->textAt(row, name) == ownerName)
            return users->textAt(row, users->indexOf(u"User_Sale_Man_ID"));
    }
    return {};
}

// An unknown column has index -1, and value() answers an index outside the row with an empty
// string, so a missing column or a short row reads as an empty cell.
QString CustomerImport::sourceValue(const QStringList& row, const QString& column) const
{
    return row.value(sourceColumns.indexOf(column));
}

// Supplies the search through the lookup list, while Rules::lookupValue decides what to do with
// the value and with known, which is false when the target has no source column. The search
// returns the key of the first row whose name equals the text, or an empty string if there is no
// such row or the list lacks one of the two fields.
QString CustomerImport::lookupKey(const Rules::Target& target, const QString& value, bool known)
{
    const DataSet* list = baseList(target.lookupSet);
    const int name = list->indexOf(target.lookupName);
    const int key = list->indexOf(target.lookupKey);
    return Rules::lookupValue(value, known, [&](const QString& text) {
        for (int row = 0; name >= 0 && key >= 0 && row < list->recordCount(); ++row) {
            if (list->textAt(row, name) == text)
                return list->textAt(row, key);
        }
        return QString();
    });
}

CustomerImport::Result CustomerImport::RunImport(ImportSource& source, const QString& table,
                                                 const QString& ownerName, const Progress& progress)
{
    m_ownerId = ownerId(ownerName);
    if (m_ownerId.isEmpty())
        throw ClientError(kNoOwner);
    const QList<QStringList> rows = source.rows(table);
    // Both sets are opened before the first chunk because appendCustomer and appendContact append
    // to them without opening them.
    for (DataSet* set : {customerRows(), contactRows()}) {
        set->close();
        m_client.OpenNamedQuery(*set, set->objectName());
    }
    Result result;
    result.read = int(rows.size());
    // With 600 rows, first takes the values 0, 250 and 500, and mid() shortens the last chunk to
    // the 100 rows that remain.
    for (qsizetype first = 0; first < rows.size(); first += kChunkRows) {
        const QList<QStringList> read = rows.mid(first, kChunkRows);
        const QList<QStringList> chunk = acceptedRows(read, int(first) + 1, result);
        // A failed importChunk has added nothing to result and has cancelled its pending records,
        // so the same rows can go through again without being counted or stored twice.
        if (!importChunk(chunk, result))
            importRowByRow(chunk, result);
        // Runs over the rows read, not the accepted ones, so refused rows move the progress on too
        // and the last call reports the full total. The calls for a chunk come together once it is
        // finished. An empty progress function ends the loop at once.
        for (qsizetype i = first; progress && i < first + read.size(); ++i)
            progress(int(rows.size()), int(i + 1));
    }
    return result;
}

// Refused and failed rows are added up into one figure; the duplicates stay separate.
LoadDataRules::Counts CustomerImport::Result::counts() const
{
    return {read, imported, int(refused.size() + failed.size()), int(duplicates.size())};
}

// Works on a copy in which the cells keep their positions, so sourceValue can read the prepared
// row with the same sourceColumns. The first mapping entry is the customer's name; if it is
// unmapped or blank, the row is refused before any other value is looked at.
QStringList CustomerImport::prepareRow(const QStringList& row, QString* problem) const
{
    problem->clear();
    const QString nameColumn = customerMapping.value(0).source;
    const QString name = hasColumn(nameColumn) ? sourceValue(row, nameColumn) : QString();
    if (Rules::isBlankName(name)) {
        *problem = customerTargets.value(0).caption + QStringLiteral("为空");
        return row;
    }
    QStringList prepared = row;
    auto check = [&](const QString& source, const QString& column, const QString& caption) {
        const qsizetype at = sourceColumns.indexOf(source);
        // Unmapped targets are passed over, and once a problem is set the remaining checks do
        // nothing, so the first problem is the one reported.
        if (at < 0 || column.isEmpty() || !problem->isEmpty())
            return;
        prepared[at] = Rules::columnValue(column, caption, row.value(at), problem);
    };
    for (const Rules::MappingRow& mapping : customerMapping) {
        const QString column = Rules::customerColumnOf(mapping.target, customerTargets);
        const auto target =
            std::find_if(customerTargets.cbegin(), customerTargets.cend(),
                         [&](const Rules::Target& t) { return t.column == column; });
        // Lookup targets are left out because their text is not what gets stored: appendCustomer
        // replaces it with a key through lookupKey.
        if (target != customerTargets.cend() && !target->isLookup())
            check(mapping.source, column, mapping.target);
    }
    // The contact goes with the customer: a contact value that cannot be stored refuses
    // the row rather than import half of it.
    if (hasColumn(contactMapping.value(0).source)) {
        for (int i = 0; i < contactMapping.size() && i < contactTargets.size(); ++i)
            check(contactMapping[i].source, contactTargets[i].column, contactMapping[i].target);
    }
    return prepared;
}

// Row numbers count from 1 over the whole table. For the second chunk first is 251, so its third
// row, with i = 2, is listed as 253. The name listed with a refusal comes from the original row,
// not from the prepared one.
QList<QStringList> CustomerImport::acceptedRows(const QList<QStringList>& rows, int first,
                                                Result& result) const
{
    QList<QStringList> accepted;
    const QString nameColumn = customerMapping.value(0).source;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QString problem;
        const QStringList prepared = prepareRow(rows[i], &problem);
        if (problem.isEmpty()) {
            accepted << prepared;
            continue;
        }
        result.refused.append({first + int(i),
                               hasColumn(nameColumn) ? sourceValue(rows[i], nameColumn) : QString(),
                               problem});
    }
    return accepted;
}

CustomerImport::DuplicateCheck CustomerImport::duplicateCheck(const QStringList& row) const
{
    // The system's mode: 0 by telephone, 1 by name, otherwise none.
    const int mode = m_client.ClientType;
    const QString nameColumn = customerMapping.value(0).source;
    const QString phoneColumn = customerMapping.value(1).source;
    // A row without a telephone number falls through to the empty check, so customers lacking a
    // number do not count as duplicates of each other.
    if (mode == 0 && hasColumn(phoneColumn) && !sourceValue(row, phoneColumn).isEmpty())
        return {QStringLiteral("Cust_Phone"), sourceValue(row, phoneColumn)};
    if (mode == 1)
        return {QStringLiteral("Cust_Name"),
                hasColumn(nameColumn) ? sourceValue(row, nameColumn) : QString()};
    return {};
}

// Asks for the whole chunk at once instead of calling CheckExists for each row. The condition name
// is the field name with "in" added, so Cust_Phone becomes Cust_Phonein, and its one value is the
// comma-joined list of SQL literals.
QSet<QString> CustomerImport::existingValues(const QString& field, const QStringList& values)
{
    QSet<QString> existing;
    // Without values the list inside the query would be empty, so no query is sent. This is also
    // the case in which importChunk found no row to check and field is empty.
    if (values.isEmpty())
        return existing;
    QStringList literals;
    for (const QString& value : values)
        literals << kestrel::QueryValue::sqlLiteral(value);
    DataSet* found = m_client.module(QStringLiteral("DM_ToolsForm"))->addDataSet(kExisting);
    found->close();
    m_client.OpenNamedQuery(*found, kExisting, field + QStringLiteral("in"),
                            {literals.join(QLatin1Char(','))});
    const int column = found->indexOf(field);
    for (int row = 0; row < found->recordCount(); ++row)
        existing.insert(found->textAt(row, column));
    found->close();
    return existing;
}

// Runs over the rows twice: first to collect the values for the duplicate query, then to append
// the customers that are not taken. Counts go into a local Result and reach the caller's only
// after the update call has succeeded.
bool CustomerImport::importChunk(const QList<QStringList>& rows, Result& result)
{
    QString field;
    QStringList checked;
    for (const QStringList& row : rows) {
        const DuplicateCheck check = duplicateCheck(row);
        if (!check.field.isEmpty() && !check.value.isEmpty()) {
            // The mode is the same for the whole run, so each checked row names the same field and
            // overwriting it here does no harm.
            field = check.field;
            checked << check.value;
        }
    }
    // Rows stored earlier in the chunk count as stored for the later ones, as they would
    // row by row.
    QSet<QString> taken = existingValues(field, checked);
    Result chunk;
    DataSet* customers = customerRows();
    DataSet* contacts = contactRows();
    for (const QStringList& row : rows) {
        const QString name = sourceValue(row, customerMapping.value(0).source);
        if (!hasColumn(customerMapping.value(0).source) || name.isEmpty())
            continue;
        const DuplicateCheck check = duplicateCheck(row);
        if (!check.field.isEmpty() && taken.contains(check.value)) {
            chunk.duplicates << name;
            continue;
        }
        const QString custId = appendCustomer(row);
        if (custId.isEmpty())
            continue;
        // Reads the value back from the record just posted. If two rows of a chunk carry the
        // telephone 555 and no stored customer has it, the first is appended and adds 555 here,
        // and the second is then listed as a duplicate.
        if (!field.isEmpty())
            taken.insert(customers->text(field));
        ++chunk.imported;
        // The return value is not needed: a customer without a contact still counts as imported.
        appendContact(row, custId);
    }
    // Table names, key names and data sets run in the same order, customers before the contacts
    // that refer to them by Cust_ID. An empty return text means the update went through.
    const QString error = m_client.ApplyUpdatesQuiet(QStringLiteral("Customers,Cust_Bond_Man"),
                                                     QStringLiteral("Cust_ID,Cust_Bond_Man_ID"),
                                                     {customers, contacts});
    if (!error.isEmpty()) {
        // Both sets are cleared, or the records of this chunk would still be pending when
        // importRowByRow appends the same rows again.
        customers->cancelUpdates();
        contacts->cancelUpdates();
        return false;
    }
    result.duplicates << chunk.duplicates;
    result.imported += chunk.imported;
    return true;
}

// Each customer is stored before the next row is checked, so CheckExists also finds duplicates
// within the chunk. The contact follows only after its customer has been stored.
void CustomerImport::importRowByRow(const QList<QStringList>& rows, Result& result)
{
    for (const QStringList& row : rows) {
        const QString custId = ImportCustomerRow(row, result);
        if (!custId.isEmpty()) {
            ++result.imported;
            ImportContactRow(row, custId);
        }
    }
}

// Leaves the imported count to the caller but lists duplicates and failures itself. The owner
// written by appendCustomer is the one RunImport looked up, so it must have been set by then.
QString CustomerImport::ImportCustomerRow(const QStringList& row, Result& result)
{
    const QString nameColumn = customerMapping.value(0).source;
    const QString name = hasColumn(nameColumn) ? sourceValue(row, nameColumn) : QString();
    if (name.isEmpty())
        return {};
    const DuplicateCheck check = duplicateCheck(row);
    if (!check.field.isEmpty() &&
        m_client.CheckExists(QStringLiteral("Cust_ID"), QString(), QStringLiteral("Customers"),
                             check.field, {check.value}) > 0) {
        result.duplicates << name;
        return {};
    }
    const QString custId = appendCustomer(row);
    if (custId.isEmpty())
        return {};
    DataSet* customers = customerRows();
    const QString error = m_client.ApplyUpdatesQuiet(QStringLiteral("Customers"),
                                                     QStringLiteral("Cust_ID"), {customers});
    if (!error.isEmpty()) {
        // Not stored: listed, and no contact goes with it.
        customers->cancelUpdates();
        result.failed << name;
        return {};
    }
    return custId;
}

// Only posts into the data set; the caller sends the update. The new record stays current after
// the post, which importChunk uses to read back the checked field.
QString CustomerImport::appendCustomer(const QStringList& row)
{
    DataSet* customers = customerRows();
    customers->append();
    for (const Rules::MappingRow& mapping : customerMapping) {
        const QString column = Rules::customerColumnOf(mapping.target, customerTargets);
        if (column.isEmpty())
            continue;
        const auto target =
            std::find_if(customerTargets.cbegin(), customerTargets.cend(),
                         [&](const Rules::Target& t) { return t.column == column; });
        // A lookup left unmapped takes its default ("未确定"), as a customer entered by
        // hand does; other unmapped columns stay empty.
        if (mapping.source.isEmpty() && !target->isLookup())
            continue;
        const bool known = hasColumn(mapping.source);
        const QString value = known ? sourceValue(row, mapping.source) : QString();
        customers->setValue(column, target->isLookup() ? lookupKey(*target, value, known) : value);
    }
    // Tested on the record itself, after the mapping has been applied. cancel() withdraws the
    // record begun by append(), so nothing of a nameless row stays behind.
    if (customers->text(u"Cust_Name").isEmpty()) {
        customers->cancel();
        return {};
    }
    const QString custId = TDM_ClientForm::NewGuid();
    customers->setValue(u"Cust_ID", custId);
    customers->setValue(u"User_Sale_Man_ID", m_ownerId);
    // A registration date from the source is kept; the client's clock fills in the day only when
    // the column was left empty.
    if (customers->text(u"Cust_RegTime").isEmpty())
        customers->setValue(u"Cust_RegTime",
                            m_client.ClockTime().date().toString(QStringLiteral("yyyy-MM-dd")));
    customers->setValue(u"Cust_Prompt", 0);
    // Sets Cust_Demand1 to Cust_Demand18 to 0, as the source mapping need not supply them.
    for (int i = 1; i <= 18; ++i)
        customers->setValue(QStringLiteral("Cust_Demand%1").arg(i), 0);
    customers->post();
    return custId;
}

void CustomerImport::ImportContactRow(const QStringList& row, const QString& custId)
{
    if (!appendContact(row, custId))
        return;
    // A refused contact is taken out of the pending changes so that the next row's update does not
    // send it again. The customer, stored earlier by its own call, remains.
    DataSet* contacts = contactRows();
    if (!m_client
             .ApplyUpdatesQuiet(QStringLiteral("Cust_Bond_Man"), QStringLiteral("Cust_Bond_Man_ID"),
                                {contacts})
             .isEmpty())
        contacts->cancelUpdates();
}

// Pairs contactMapping with contactTargets by position, so the two lists must keep the same order.
// Entry 0 is the contact's name: without a source column for it no record is begun, and with an
// empty cell the begun record is cancelled.
bool CustomerImport::appendContact(const QStringList& row, const QString& custId)
{
    if (!hasColumn(contactMapping.value(0).source))
        return false;
    DataSet* contacts = contactRows();
    contacts->append();
    for (int i = 0; i < contactMapping.size() && i < contactTargets.size(); ++i) {
        const Rules::MappingRow& mapping = contactMapping[i];
        if (mapping.source.isEmpty())
            continue;
        contacts->setValue(contactTargets[i].column, hasColumn(mapping.source)
                                                         ? sourceValue(row, mapping.source)
                                                         : QString());
    }
    if (contacts->text(u"Cust_Bond_Man_Name").isEmpty()) {
        contacts->cancel();
        return false;
    }
    contacts->setValue(u"Cust_Bond_Man_ID", TDM_ClientForm::NewGuid());
    contacts->setValue(u"Cust_ID", custId);
    contacts->setValue(u"Cust_Bond_Man_IfMain", 1);
    // An empty value is replaced by this default; one given by the source stays.
    if (contacts->text(u"Cust_Bond_Man_Sex").isEmpty())
        contacts->setValue(u"Cust_Bond_Man_Sex", QStringLiteral("男"));
    contacts->post();
    return true;
}
