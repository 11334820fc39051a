#pragma once

#include <T_Analyse.h>

#include <memory>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class TAnalyseChart;
class TelRecordConditions;
class TelRecordData;
class TSumGridView;
class TTotalsFooter;
struct TelRecordFilter;

// "话务统计": the logged calls with the analysis filter bar and the call filters, counted by
// a chosen grouping in a table and a pie or bar chart; calls are marked read, deleted,
// linked to contact records, edited and their recordings played from the list.
class TTelRecordAnalyseForm : public TT_AnalyseForm
{
    Q_OBJECT

public:
    explicit TTelRecordAnalyseForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TTelRecordAnalyseForm() override;

    enum PageIndex
    {
        kDetailPage = 0,
        kGroupPage = 1,
    };

    TelRecordData& data() const { return *m_data; }

    void ArrangeFilterBar() override;
    void ShowStatus() override;
    void UpdateMenuRights() override;

    // "开始分析".
    void suiButton1Click();
    // The filter bar's call filters as they stand.
    TelRecordFilter callFilter() const;
    // The time boxes follow the time-of-day choice.
    void TimeChoiceChange();
    // The grouping choice's chart, after the kind choice changed or a run.
    void ShowGroupChart();

    // "删除" / "已阅": the selected rows or all rows, after the question.
    void DeleteCalls(bool all);
    void MarkRead(bool all);
    void EditCallRecord();
    void AddContactRecord();
    void EditContactRecord();
    void PlayRecording();

    // Filter bar and pages.
    QLabel* TypeLabel = nullptr;
    QComboBox* TypeChoice = nullptr;
    QLabel* ReadLabel = nullptr;
    QComboBox* ReadChoice = nullptr;
    QLabel* CustomerLabel = nullptr;
    QLineEdit* CustomerBox = nullptr;
    QToolButton* CustomerPick = nullptr;
    QLabel* TimeLabel = nullptr;
    QComboBox* TimeChoice = nullptr;
    QLabel* TimeFromLabel = nullptr;
    QLineEdit* TimeFrom = nullptr;
    QLabel* TimeToLabel = nullptr;
    QLineEdit* TimeTo = nullptr;
    QLabel* AcdLabel = nullptr;
    QComboBox* AcdChoice = nullptr;
    QLabel* LongLabel = nullptr;
    QComboBox* LongChoice = nullptr;
    QLabel* ExtensionLabel = nullptr;
    QLineEdit* ExtensionBox = nullptr;
    QLabel* JobCodeLabel = nullptr;
    QLineEdit* JobCodeBox = nullptr;
    QLabel* PhoneLabel = nullptr;
    QLineEdit* PhoneBox = nullptr;
    QCheckBox* ConsoleBox = nullptr; // "包含话务台记录"
    QTabWidget* Pages = nullptr;
    TLQDBGrid* DetailGrid = nullptr;
    TTotalsFooter* DetailFooter = nullptr;
    TSumGridView* DetailGroups = nullptr; // the calls grouped by a column the user chose
    QComboBox* GroupChoice = nullptr;     // "分类项目"
    TLQDBGrid* GroupGrid = nullptr;
    TAnalyseChart* Chart = nullptr;

    // The detail list's menu.
    QMenu* DetailMenu = nullptr;
    QMenu* DeleteMenu = nullptr;
    QMenu* ReadMenu = nullptr;
    QAction* DeleteSelected = nullptr;
    QAction* DeleteAll = nullptr;
    QAction* ReadSelected = nullptr;
    QAction* ReadAll = nullptr;
    QAction* EditCall = nullptr;
    QAction* AddKeep = nullptr;
    QAction* EditKeep = nullptr;
    QAction* Playback = nullptr;
    QAction* DetailExcel = nullptr;

protected:
    void FormShow() override;

private:
    void buildFilters();
    void buildPages();
    void buildMenus();
    void LoadInitialList();
    void openLists(const TelRecordConditions& list, const QString& groupField);
    void ShowProgress(const QString& text);
    // The keys of the walk the user confirmed (none on "否").
    QStringList ConfirmedKeys(bool all, const QString& selectedQuestion, const QString& allQuestion,
                              const QString& buildingText);
    QList<int> selectedRows() const;
    bool listHasRows() const;

    std::unique_ptr<TelRecordData> m_data;
    bool m_shown = false;
};
