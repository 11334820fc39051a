#pragma once

#include "PlanBook.h"
#include "WorkReportRules.h"

#include <QList>
#include <QString>

class TDM_ClientForm;
class TDM_MyOfficeForm;

namespace kestrel {
class DataSet;
}

// Loading and saving of the work reports, their readers and the readers' reviews, on
// the office module's data sets.
class WorkReportBook
{
public:
    explicit WorkReportBook(TDM_MyOfficeForm& office);

    // --- the report window -------------------------------------------------------------
    void LoadReportLists();
    // The review list, for users who hold the review right.
    void OpenReviewList();
    void RefreshReportLists(bool reviewPage);
    // The report classes as (key, name) in list order.
    QList<QPair<QString, QString>> Classes() const;
    QString ClassName(const QString& classId) const;
    QString ClassId(const QString& className) const;
    // Filters the page's list on the class (all reports for an empty key).
    void FilterByClass(bool reviewPage, const QString& classId);
    // The reader names of the current report of the user's list.
    QStringList ReaderNames() const;
    // The report and all its reader rows, in one update call.
    bool DeleteReport();

    // --- the report editor -----------------------------------------------------------------
    void LoadReport(int action);
    bool SaveReport();
    void CancelReport();

    // --- readers -----------------------------------------------------------------------------
    QList<OfficeUser> AllUsers() const;
    QList<OfficeUser> CurrentReaders() const;
    bool SaveReaders(const QList<OfficeUser>& readers);

    // --- review ------------------------------------------------------------------------------
    // The reviewer may correct the report's text on the review page: it is saved with the
    // review (and with its withdrawal).
    bool Review(const QString& reportText, const QString& reviewText);
    bool Unreview(const QString& reportText);
    // Drops the user's reader row of the current report; the report stays.
    bool DropFromReview();
    WorkReportRules::ReviewButtons ReviewButtons() const;

private:
    TDM_MyOfficeForm& m_office;
    TDM_ClientForm& m_client;
};
