#pragma once

#include <T_MDI.h>

#include <DataSet.h>

class QAction;
class QCalendarWidget;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TDM_ClientForm;
class TDM_MyOfficeForm;
class TLQDBGrid;

// The diary: a month calendar whose days with memos are marked, the memos of the selected
// day, and a search over all memos; new, edit, delete and done from the day list.
class TMyOfficePlan_CalendarForm : public TT_MDIForm
{
    Q_OBJECT

public:
    TMyOfficePlan_CalendarForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    QString ShownMonth = QStringLiteral("-1");
    bool MarksStale = true;
    kestrel::DataSet TempDataSet;

    void BuildMonthMarks();
    void BuildDayList();
    void ApplySearch();
    void EditMemo(const QString& memoId);
    void CopyMemos();

    void ShowStatus() override;
    void RefreshData() override;

    // Menu actions of the day list and the search grid.
    void NewMemoClick();
    void EditMemoClick();
    void DeleteMemoClick();
    void CompleteMemoClick();
    void GotoMemoClick();
    void EditFoundMemoClick();

    QCalendarWidget* calendar() const { return m_calendar; }
    QTreeWidget* dayList() const { return m_dayList; }
    QLineEdit* searchBox() const { return m_search; }
    TLQDBGrid* searchGrid() const { return m_grid; }
    QList<QAction*> dayListActions() const;
    // The days of the shown month that are marked.
    QList<int> markedDays() const;

protected:
    void FormShow() override;

private:
    void buildLayout();
    void buildMenus();
    void afterChange(bool search);
    void updateActions();
    QString selectedMemoId() const;

    TDM_MyOfficeForm* m_module;
    QCalendarWidget* m_calendar = nullptr;
    QPushButton* m_today = nullptr;
    QLineEdit* m_search = nullptr;
    TLQDBGrid* m_grid = nullptr;
    QTreeWidget* m_dayList = nullptr;
    QAction* m_new = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_complete = nullptr;
    QAction* m_goto = nullptr;
    QAction* m_editFound = nullptr;
    QList<int> m_marked;
};
