#pragma once

#include <QDate>
#include <QString>

// The work-report window's and editor's conditions and checks.
namespace WorkReportRules {

struct MenuRights
{
    bool insert = false;
    bool edit = false;
    bool remove = false;
};
struct ReportMenus
{
    bool newEnabled = false;
    bool editEnabled = false;
    bool deleteEnabled = false;
    bool submitEnabled = false;
};
ReportMenus UpdateMenuRights(bool listEmpty, const MenuRights& rights);

struct ReviewButtons
{
    bool reviewEnabled = false;
    bool unreviewEnabled = false;
    bool dropEnabled = false;
};
ReviewButtons UpdateReviewButtons(bool listEmpty, bool reviewed);

// The editor's three checks in order, with the labels the window shows.
struct ReportInput
{
    QString classId;
    QDate date;
    QString content;
};
struct ReportLabels
{
    QString className;
    QString date;
    QString content;
};
QString CheckReport(const ReportInput& input, const ReportLabels& labels);

// The filter of a page's list for a class node; empty (unfiltered) for the root.
QString ClassFilter(const QString& classId);

QString StatusText(int count);

} // namespace WorkReportRules
