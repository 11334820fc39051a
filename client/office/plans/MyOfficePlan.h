/*
 * Declares the window that keeps filter boxes, two grids and their menu entries in step with the
 * current plan. QueryClick turns the filters into a query, while FilterReports and UpdatePlanMenus
 * follow each change of the current plan between activation and closing.
 */
#pragma once

#include <T_MDI.h>

class PlanRowDelegate;
class QAction;
class QComboBox;
class QDateTimeEdit;
class QPushButton;
class TDM_ClientForm;
class TDM_MyOfficeForm;
class TLQDBGrid;

// The plan and task list: a filter panel, the plans with their row style, and the status
// reports of the current plan.
class TMyOfficePlanForm : public TT_MDIForm
{
    Q_OBJECT

public:
    TMyOfficePlanForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    void ShowStatus() override;
    void Find() override;
    void RefreshData() override;

    void FilterReports();
    void UpdatePlanMenus();
    void QueryClick();
    void DepartmentChanged();

    void NewPlanClick();
    void EditPlanClick();
    void DeletePlanClick();
    void AllotClick();
    void AddMemoClick();
    void NewReportClick();
    void EditReportClick();
    void DeleteReportClick();

    TLQDBGrid* planGrid() const { return m_planGrid; }
    TLQDBGrid* reportGrid() const { return m_reportGrid; }
    PlanRowDelegate* rowDelegate() const { return m_delegate; }
    QComboBox* departmentBox() const { return m_department; }
    QComboBox* userBox() const { return m_user; }
    QComboBox* stateBox() const { return m_state; }
    QComboBox* classBox() const { return m_class; }
    // Takes the text an entry was created with, even if its caption has changed since; nullptr if
    // there is none.
    QAction* action(const QString& text) const;

protected:
    void FormActivate() override;
    void FormClose() override;

private:
    void buildLayout();
    void buildMenus();
    void LoadPlanLists();
    void fillClasses();
    void applyRights();
    // Sets the three pointers to widgets that belong to the returned row.
    QWidget* periodRow(const QString& caption, QComboBox*& box, QDateTimeEdit*& from,
                       QDateTimeEdit*& to);

    TDM_ClientForm* m_client;
    // Found through the client and not owned; it must outlive the form, whose grids show its data
    // sets.
    TDM_MyOfficeForm* m_module;
    PlanRowDelegate* m_delegate = nullptr;
    TLQDBGrid* m_planGrid = nullptr;
    TLQDBGrid* m_reportGrid = nullptr;
    QComboBox* m_beginPeriod = nullptr;
    QComboBox* m_endPeriod = nullptr;
    QDateTimeEdit* m_beginFrom = nullptr;
    QDateTimeEdit* m_beginTo = nullptr;
    QDateTimeEdit* m_endFrom = nullptr;
    QDateTimeEdit* m_endTo = nullptr;
    QComboBox* m_department = nullptr;
    QComboBox* m_user = nullptr;
    QComboBox* m_state = nullptr;
    QComboBox* m_class = nullptr;
    QPushButton* m_query = nullptr;
    // Set from FormActivate until FormClose, and tested to keep the connection single.
    QMetaObject::Connection m_scrollHook;
};
