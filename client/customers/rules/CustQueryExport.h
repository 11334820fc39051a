#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QStandardItemModel;

namespace kestrel {
class DataSet;
}

// What the customer query window writes into a workbook, apart from any window: a model of
// title row and cells that the spreadsheet export writes as it stands.
namespace CustQueryExport {

// One grid column as the export reads it.
struct Column
{
    QString field;
    QString title;
};

struct MainContact
{
    QString name;
    QString mobile;
    QString phoneWork;
};

// Each customer's main contact person: the first of its persons marked as main, or its
// first person when none is or that one has no name.
QHash<QString, MainContact> mainContacts(const kestrel::DataSet& contacts);

// The result grid: the customer name and the main contact's name, mobile and work number
// under headTitles (four), then every column whose title is not nameCaption. One row per
// row of result as it is shown.
std::unique_ptr<QStandardItemModel> resultModel(const kestrel::DataSet& result,
                                                const QList<Column>& columns,
                                                const QStringList& headTitles,
                                                const QString& nameCaption,
                                                const QHash<QString, MainContact>& contacts);

// A tab grid: the current customer's name, then every column whose title is not
// nameCaption (that column would repeat the name).
std::unique_ptr<QStandardItemModel> tabModel(const kestrel::DataSet& records,
                                             const QList<Column>& columns,
                                             const QString& nameCaption, const QString& custName);

} // namespace CustQueryExport
