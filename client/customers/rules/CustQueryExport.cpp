/*
 * Turns data sets into item models for the spreadsheet export. Both model builders drop the column
 * that would repeat the customer name, size the model from the titles and the record count, write
 * the leading cells themselves and leave the remaining columns to one shared filler. The contact
 * persons are reduced to one per customer in a separate step, whose result is handed in and looked
 * up by customer key. The returned model belongs to the caller.
 */
#include "CustQueryExport.h"

#include <DataSet.h>
#include <XlsxExport.h>

#include <QStandardItemModel>

using kestrel::DataSet;

namespace CustQueryExport {

namespace {

// The columns the export writes after the name: every one but the name's own, the first
// grid column included (the last contact time, an order's number).
QList<Column> writtenColumns(const QList<Column>& columns, const QString& nameCaption)
{
    // The name column is recognised by its title, so a column titled differently is kept whatever
    // its field.
    QList<Column> written;
    for (const Column& c : columns) {
        if (c.title != nameCaption)
            written << c;
    }
    return written;
}

void setCell(QStandardItemModel& model, int row, int column, const QVariant& value)
{
    // A null leaves the cell without data instead of storing an empty value in it.
    if (!value.isNull() && value.isValid())
        model.setData(model.index(row, column), value);
}

// Writes the values of the written columns of every row of data from cell column first on.
void fillColumns(QStandardItemModel& model, const DataSet& data, const QList<Column>& written,
                 int first)
{
    // fields and flags run parallel to written: entry i describes cell column first + i. A field
    // the data set lacks has a negative index; its column keeps its title and stays blank, so the
    // later columns do not shift.
    QList<int> fields;
    QList<bool> flags;
    for (const Column& c : written)
        fields << data.fieldIndex(c.field);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        flags << false;
        if (fields[i] < 0)
            continue;
        const kestrel::DataField& field = data.field(fields[i]);
        const bool flag = data.isFlagField(fields[i]) || field.kind == kestrel::FieldKind::Boolean;
        flags[i] = flag;
        // A flag column is declared as text because its cells receive 是 or 否 below, not the stored
        // value.
        model.setHeaderData(first + int(i), Qt::Horizontal,
                            int(flag ? kestrel::XlsxExport::ColumnKind::Text
                                     : kestrel::XlsxExport::kindOfField(
                                           field.name, kestrel::isNumericKind(field.kind))),
                            kestrel::XlsxExport::ColumnKindRole);
    }
    for (int row = 0; row < data.recordCount(); ++row) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields[i] < 0)
                continue;
            // A null flag must skip the conversion, since toBool would turn it into 否; setCell
            // then leaves the cell blank.
            const QVariant value = data.valueAt(row, fields[i]);
            // a flag as the grid shows it
            setCell(model, row, first + int(i),
                    flags[i] && !value.isNull()
                        ? QVariant(value.toBool() ? QStringLiteral("是") : QStringLiteral("否"))
                        : value);
        }
    }
}

std::unique_ptr<QStandardItemModel> emptyModel(int rows, const QStringList& titles)
{
    // All rows and columns exist from the start, because setData on an index outside the model
    // stores nothing.
    auto model = std::make_unique<QStandardItemModel>(rows, int(titles.size()));
    model->setHorizontalHeaderLabels(titles);
    return model;
}

} // namespace

QHash<QString, MainContact> mainContacts(const DataSet& contacts)
{
    QHash<QString, MainContact> found;
    if (!contacts.isActive())
        return found;
    const int cust = contacts.indexOf(u"Cust_ID");
    const int name = contacts.indexOf(u"Cust_Bond_Man_Name");
    const int mobile = contacts.indexOf(u"Cust_Bond_Man_Mobile");
    const int phone = contacts.indexOf(u"Cust_Bond_Man_PhoneWork");
    const int main = contacts.indexOf(u"Cust_Bond_Man_IfMain");
    // first remembers each customer's first person while found takes the first marked one, so a
    // single pass over the rows is enough.
    QHash<QString, MainContact> first;
    for (int row = 0; row < contacts.recordCount(); ++row) {
        const QString custId = contacts.textAt(row, cust);
        const MainContact person{contacts.textAt(row, name), contacts.textAt(row, mobile),
                                 contacts.textAt(row, phone)};
        if (!first.contains(custId))
            first.insert(custId, person);
        if (!found.contains(custId) && contacts.valueAt(row, main).toInt() != 0)
            found.insert(custId, person);
    }
    // With person A unmarked and B and C marked, B is chosen; if B's name is empty, A replaces B,
    // not C.
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        if (!found.contains(it.key()) || found.value(it.key()).name.isEmpty())
            found.insert(it.key(), it.value());
    }
    return found;
}

std::unique_ptr<QStandardItemModel> resultModel(const DataSet& result, const QList<Column>& columns,
                                                const QStringList& headTitles,
                                                const QString& nameCaption,
                                                const QHash<QString, MainContact>& contacts)
{
    const QList<Column> written = writtenColumns(columns, nameCaption);
    QStringList titles = headTitles;
    for (const Column& c : written)
        titles << c.title;
    auto model = emptyModel(result.recordCount(), titles);
    const int name = result.indexOf(u"Cust_Name");
    const int cust = result.indexOf(u"Cust_ID");
    for (int row = 0; row < result.recordCount(); ++row) {
        setCell(*model, row, 0, result.valueAt(row, name));
        const auto person = contacts.constFind(result.textAt(row, cust));
        // A customer without contact persons keeps cells 1 to 3 blank and still gets its other
        // columns below.
        if (person == contacts.cend())
            continue;
        setCell(*model, row, 1, person->name);
        setCell(*model, row, 2, person->mobile);
        setCell(*model, row, 3, person->phoneWork);
    }
    // With the four head titles expected, the written columns start at cell column 4, just behind
    // the contact's cells. Fewer titles would let them overwrite those cells.
    fillColumns(*model, result, written, int(headTitles.size()));
    return model;
}

std::unique_ptr<QStandardItemModel> tabModel(const DataSet& records, const QList<Column>& columns,
                                             const QString& nameCaption, const QString& custName)
{
    const QList<Column> written = writtenColumns(columns, nameCaption);
    QStringList titles{nameCaption};
    for (const Column& c : written)
        titles << c.title;
    auto model = emptyModel(records.recordCount(), titles);
    for (int row = 0; row < records.recordCount(); ++row)
        setCell(*model, row, 0, custName);
    // Column 0 holds the name, so the others start at 1, in the order in which their titles were
    // added.
    fillColumns(*model, records, written, 1);
    return model;
}

} // namespace CustQueryExport
