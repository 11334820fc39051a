/*
 * Moves work reports, their readers and their reviews between the server and the office module's
 * data sets. The user's own reports are one set, the reports open to the user's review a second,
 * and the reader rows a third, tied to a report by its key. Methods that work on a single report
 * take no key: they act on the current record of the writer's or the review set, so the caller has
 * to place that record first. The lists must be opened before the editor, reader and review
 * methods can be used.
 */
#include "WorkReportBook.h"

#include "BaseSets.h"
#include "DM_MyOffice.h"
#include "OfficeSave.h"

#include <DM_Client.h>
#include <DataDelta.h>
#include <DataSet.h>
#include <OfficeFlags.h>

#include <memory>

using kestrel::DataDelta;
using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

namespace {

const QString kReportTable = QStringLiteral("Plan_WorkReport");
const QString kReportKey = QStringLiteral("Plan_WorkReport_ID");
const QString kReaderTable = QStringLiteral("Plan_WorkReport_UserList");
const QString kReaderKey = QStringLiteral("Plan_WorkReport_UserList_ID");
// The same column names a different person in each set: the writer in a report, the reader in a
// reader row, the user in the user list.
const QString kOwner = QStringLiteral("User_Sale_Man_ID");
const QString kOwnerName = QStringLiteral("User_Sale_Man_Name");
const QString kClassKey = QStringLiteral("Plan_WorkReport_Class_ID");
const QString kClassName = QStringLiteral("Plan_WorkReport_Class_Name");
const QString kReviewed = QStringLiteral("Plan_WorkReport_ReViewed");

} // namespace

// Keeps references only, so the office module and its client must outlive the book.
WorkReportBook::WorkReportBook(TDM_MyOfficeForm& office)
    : m_office(office), m_client(office.client())
{
}

void WorkReportBook::LoadReportLists()
{
    OpenBaseSet(m_client, QStringLiteral("pmx_Plan_WorkReport_Class"));
    // Opened once and then left alone, so a second call keeps the set's position and unsaved
    // edits. The reader rows below are opened again on every call.
    if (!m_office.pmx_Plan_WorkReport->isActive())
        m_client.OpenNamedQuery(*m_office.pmx_Plan_WorkReport,
                                QStringLiteral("pmx_Plan_WorkReport"), kOwner,
                                {m_client.CurrentUserID});
    m_client.OpenNamedQuery(*m_office.pmx_Plan_WorkReport_UserList,
                            QStringLiteral("pmx_Plan_WorkReport_UserList"));
}

void WorkReportBook::OpenReviewList()
{
    // The filter column carries its table name because the query joins reports and reader rows,
    // and both have a User_Sale_Man_ID. The reader's one is meant: the list holds reports that
    // name the user as reader.
    if (!m_office.pmx_Plan_WorkReportReview->isActive())
        m_client.OpenNamedQuery(
            *m_office.pmx_Plan_WorkReportReview, QStringLiteral("pmx_Plan_WorkReportReview"),
            QStringLiteral("Plan_WorkReport_UserList.User_Sale_Man_ID"), {m_client.CurrentUserID});
}

void WorkReportBook::RefreshReportLists(bool reviewPage)
{
    // Just the shown page's report list is reloaded; the reader rows and the classes are reloaded
    // for either page.
    DataSet* page = reviewPage ? m_office.pmx_Plan_WorkReportReview : m_office.pmx_Plan_WorkReport;
    for (DataSet* dataSet :
         {page, m_office.pmx_Plan_WorkReport_UserList,
          m_client.baseData()->dataSet(QStringLiteral("pmx_Plan_WorkReport_Class"))}) {
        // The class set is looked up by name and may be missing, hence the null test. A set not
        // opened yet stays closed here.
        if (dataSet && dataSet->isActive())
            m_client.ReopenDataSet(*dataSet);
    }
}

QList<QPair<QString, QString>> WorkReportBook::Classes() const
{
    QList<QPair<QString, QString>> classes;
    // Opens the class set on demand, so callers need not have run LoadReportLists(). Without the
    // set the result is an empty list.
    DataSet* set = OpenBaseSet(m_client, QStringLiteral("pmx_Plan_WorkReport_Class"));
    if (!set)
        return classes;
    const int key = set->indexOf(kClassKey);
    const int name = set->indexOf(kClassName);
    for (int row = 0; row < set->recordCount(); ++row)
        classes.append({set->textAt(row, key), set->textAt(row, name)});
    return classes;
}

QString WorkReportBook::ClassName(const QString& classId) const
{
    // Searches in list order; an unknown key gives an empty string.
    for (const auto& [key, name] : Classes()) {
        if (key == classId)
            return name;
    }
    return {};
}

QString WorkReportBook::ClassId(const QString& className) const
{
    // The reverse of ClassName(). If two classes share a name, the first one's key is returned.
    for (const auto& [key, name] : Classes()) {
        if (name == className)
            return key;
    }
    return {};
}

void WorkReportBook::FilterByClass(bool reviewPage, const QString& classId)
{
    DataSet& list =
        reviewPage ? *m_office.pmx_Plan_WorkReportReview : *m_office.pmx_Plan_WorkReport;
    if (!list.isActive())
        return;
    const QString filter = WorkReportRules::ClassFilter(classId);
    // An empty filter text also switches filtering off, so the list shows all its reports again.
    list.setFilter(filter);
    list.setFiltered(!filter.isEmpty());
}

QStringList WorkReportBook::ReaderNames() const
{
    QStringList names;
    const DataSet& reports = *m_office.pmx_Plan_WorkReport;
    // Without a current report there is no key to match, and both sets have to be open to be read.
    if (!reports.isActive() || reports.isEmpty() ||
        !m_office.pmx_Plan_WorkReport_UserList->isActive())
        return names;
    const QString reportId = reports.text(kReportKey);
    const DataSet& readers = *m_office.pmx_Plan_WorkReport_UserList;
    const int report = readers.indexOf(kReportKey);
    const int name = readers.indexOf(kOwnerName);
    // Reads by row index, which leaves the reader set's current record where it is. Names come in
    // row order, and a name held by two rows is listed twice.
    for (int row = 0; row < readers.recordCount(); ++row) {
        if (readers.textAt(row, report) == reportId)
            names.append(readers.textAt(row, name));
    }
    return names;
}

// Each table by the report's key alone: one set's change log sent to both tables would
// carry its other kept changes into the reader table. The reader rows go first: the
// server knows them as the writer's through the report they belong to.
bool WorkReportBook::DeleteReport()
{
    DataSet& reports = *m_office.pmx_Plan_WorkReport;
    if (!reports.isActive() || reports.isEmpty())
        return false;
    // The key is read before the delete, while the report is still the current record.
    const QString id = reports.text(kReportKey);
    if (!m_client.DeleteRowsByKey({kReaderTable + QLatin1Char(',') + kReportTable}, {kReportKey},
                                  {id}))
        return false;
    // The delete went straight to the server, so the local sets still hold the removed rows until
    // they are reloaded. After a failed delete they are left as they were.
    m_client.ReopenDataSet(reports);
    m_client.ReopenDataSet(*m_office.pmx_Plan_WorkReport_UserList);
    return true;
}

void WorkReportBook::LoadReport(int action)
{
    DataSet& reports = *m_office.pmx_Plan_WorkReport;
    // Action 1 edits the current report; any other value starts a new one. The record is left
    // unposted for the editor to fill in.
    if (action == 1) {
        reports.edit();
        return;
    }
    reports.append();
    // The key is made on the client, so the new record has one before it is saved, and
    // SaveReaders() can copy it into the reader rows.
    reports.setValue(kReportKey, TDM_ClientForm::NewGuid());
    reports.setValue(kOwner, m_client.CurrentUserID);
    // The reviewed flag is left to the column's default: only a reviewer writes it, and a
    // writer's first report (in a list that cannot tell the flag's type yet) would carry
    // it as the text "0", which is a value like any other.
}

bool WorkReportBook::SaveReport()
{
    // Sends the report set alone; reader rows are saved separately by SaveReaders().
    OfficeSave::saveForEditor(m_client, kReportTable, kReportKey, {m_office.pmx_Plan_WorkReport});
    // Only a stored report makes the others reload.
    m_client.SendUserMessage(QStringLiteral("77"), m_client.CurrentUserID,
                             QStringLiteral("pmx_Plan_WorkReport"), m_client.OnlineUserNames());
    return true;
}

void WorkReportBook::CancelReport()
{
    // Ends the open edit first, then discards the changes the set still holds unsaved.
    m_office.pmx_Plan_WorkReport->cancel();
    m_office.pmx_Plan_WorkReport->cancelUpdates();
}

QList<OfficeUser> WorkReportBook::AllUsers() const
{
    QList<OfficeUser> users;
    DataSet* all = OpenBaseSet(m_client, QStringLiteral("pmx_User_Sale_Man"));
    if (!all)
        return users;
    const DataSet& rows = *all;
    const int id = rows.indexOf(kOwner);
    const int name = rows.indexOf(kOwnerName);
    const int dept = rows.indexOf(u"User_Department_ID");
    for (int row = 0; row < rows.recordCount(); ++row)
        users.append({rows.textAt(row, id), rows.textAt(row, name), rows.textAt(row, dept)});
    return users;
}

QList<OfficeUser> WorkReportBook::CurrentReaders() const
{
    QList<OfficeUser> readers;
    // Reader names are turned back into users by name, since ReaderNames() gives no ids. A name
    // that matches no user is left out.
    const QStringList names = ReaderNames();
    const QList<OfficeUser> users = AllUsers();
    for (const QString& name : names) {
        for (const OfficeUser& user : users) {
            // Skipping users already taken lets namesakes both be found: with users (1, Ann) and
            // (2, Ann), the names Ann, Ann give user 1 and then user 2. A single Ann gives user 1.
            if (user.name == name && !readers.contains(user)) {
                readers.append(user);
                break;
            }
        }
    }
    return readers;
}

bool WorkReportBook::SaveReaders(const QList<OfficeUser>& readers)
{
    DataSet& list = *m_office.pmx_Plan_WorkReport_UserList;
    const QString reportId = m_office.pmx_Plan_WorkReport->text(kReportKey);
    // Checked before any row is touched, as reader rows without a report key would belong to no
    // report.
    if (reportId.isEmpty())
        return false;
    {
        // The report's reader rows, through a view of their own.
        const std::unique_ptr<DataSet> old(list.createView());
        old->setKeyFilter(kReportKey, reportId);
        // The key filter shrinks the view with each deletion, so the first row is always the next
        // one to delete and the loop ends when none is left.
        while (!old->isEmpty()) {
            old->first();
            old->deleteRecord();
        }
    }
    QStringList ids;
    for (const OfficeUser& reader : readers) {
        // One row per user: ids 5, 7, 5 give two rows. An empty list adds none, which leaves the
        // report without readers.
        if (ids.contains(reader.id))
            continue;
        ids.append(reader.id);
        list.append();
        list.setValue(kReaderKey, TDM_ClientForm::NewGuid());
        list.setValue(kReportKey, reportId);
        list.setValue(kOwner, reader.id);
        list.setValue(kOwnerName, reader.name);
        list.post();
    }
    // Old rows out and new rows in go to the server as one save of this set.
    return OfficeSave::saveOrRevert(m_client, kReaderTable, kReaderKey, {&list});
}

bool WorkReportBook::Review(const QString& reportText, const QString& reviewText)
{
    DataSet& review = *m_office.pmx_Plan_WorkReportReview;
    if (!review.isActive() || review.isEmpty())
        return false;
    // The edit is made in the joined review list, but the columns written belong to the report, so
    // the change is applied to the report table under the report's key.
    review.edit();
    review.setValue(u"Plan_WorkReport_Content", reportText);
    review.setValue(kReviewed, 1);
    review.setValue(u"Plan_WorkReport_ReView_Man", m_client.CurrentUserName);
    review.setValue(u"Plan_WorkReport_ReView", reviewText);
    review.post();
    return OfficeSave::applyOrRevert(m_client, kReportTable, kReportKey, {&review});
}

bool WorkReportBook::Unreview(const QString& reportText)
{
    DataSet& review = *m_office.pmx_Plan_WorkReportReview;
    if (!review.isActive() || review.isEmpty())
        return false;
    // Clears the flag, the reviewer and the review text together, so that no part of the withdrawn
    // review remains on the report.
    review.edit();
    review.setValue(u"Plan_WorkReport_Content", reportText);
    review.setValue(kReviewed, 0);
    review.setValue(u"Plan_WorkReport_ReView_Man", QString());
    review.setValue(u"Plan_WorkReport_ReView", QString());
    review.post();
    return OfficeSave::applyOrRevert(m_client, kReportTable, kReportKey, {&review});
}

// The review list is the report joined to the reader's row, and its User_Sale_Man_Name is
// the report's writer where the reader row keeps the reader's name: deleting the list row
// would match the reader row against a name it never held. The delete carries the reader
// row's own columns as the list loaded them.
bool WorkReportBook::DropFromReview()
{
    DataSet& review = *m_office.pmx_Plan_WorkReportReview;
    if (!review.isActive() || review.isEmpty())
        return false;
    DataDelta readerRow({DataField(kReaderKey, FieldKind::Text, 50),
                         DataField(kReportKey, FieldKind::Text, 50),
                         DataField(kOwner, FieldKind::Text, 50)});
    // The values must stand in the order of the fields declared above: reader row key, report key,
    // user.
    readerRow.addDeleted({review.text(kReaderKey), review.text(kReportKey), review.text(kOwner)});
    if (!m_client.ApplyDelta(kReaderTable, kReaderKey, {readerRow}))
        return false;
    // The server has already deleted the row. Merging the change log makes the local deletion
    // final, so a later save of this list does not send it again.
    review.deleteRecord();
    review.mergeChangeLog();
    return true;
}

WorkReportRules::ReviewButtons WorkReportBook::ReviewButtons() const
{
    const DataSet& review = *m_office.pmx_Plan_WorkReportReview;
    const bool empty = !review.isActive() || review.isEmpty();
    // The flag is read only when there is a current record to read it from.
    return WorkReportRules::UpdateReviewButtons(empty,
                                                !empty && officeFlagOf(review.value(kReviewed)));
}
