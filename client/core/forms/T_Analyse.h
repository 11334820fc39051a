#pragma once

#include "AnalyseConditions.h"
#include "T_MDI.h"

#include <QHash>
#include <QVariantList>

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QVBoxLayout;
class TAnalyseChart;
class TDM_AnalyseForm;
class TDM_ClientForm;
class TLQDBGrid;
class TLQDateEdit;

namespace kestrel {
class DataSet;
}

// Base of the analysis windows: the three-row filter bar (customer area; period; department
// and salesperson, region), its condition list for the named queries, the charts bound to
// result data sets, saving a chart as a bitmap and a grid to Excel, and the display texts of
// result fields. Descendants put their page buttons on the side channel and their pages on
// the content panel, and bind the start button to their analysis.
class TT_AnalyseForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TT_AnalyseForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TT_AnalyseForm() override;

    int LabelGap = 10;
    int GroupGap = 20;
    int ConditionIndex = -1;
    QString ConditionFields;
    QVariantList ConditionValues; // always kConditionSlots entries
    bool Preparing = false;

    virtual void ArrangeFilterBar();
    virtual void InitFilters();
    virtual void BuildConditions();

    // Left of control = anchor's left + anchor's width + gap.
    static void PlaceRightOf(QWidget* anchor, QWidget* control, int gap);
    void ShowChart(TAnalyseChart* chart, QComboBox* kindList, kestrel::DataSet* dataSet,
                   const QString& labelField, const QString& valueField, const QString& title);
    // Asks for a file and saves the chart's picture as a bitmap.
    void SaveChartAsBmp(TAnalyseChart* chart);
    // The grid's rows to a spreadsheet file the user chooses.
    static bool SaveGridAsExcel(TLQDBGrid* grid);
    // Shows field's values through text in grid (the get-text hooks of result fields).
    using TextHook = QString (*)(const QVariant& value);
    void HookFieldText(TLQDBGrid* grid, const QString& field, TextHook text);

    // The filter bar as the condition rules read it.
    AnalyseRules::FilterValues filterValues() const;
    // Makes the condition list the current one (fields, slots, last index).
    void takeConditions(const AnalyseRules::Conditions& conditions);
    // The data field the period filters (the date label's).
    QString dateField() const { return m_dateField; }
    void setDateField(const QString& field);

    TDM_ClientForm* client() const { return m_client; }
    TDM_AnalyseForm* analysis() const { return m_analysis; }

    // Filter bar components.
    QLabel* DBText1 = nullptr;         // department
    QLabel* DBText2 = nullptr;         // salesperson
    QLabel* DBText3 = nullptr;         // region
    QLabel* DBText4 = nullptr;         // date
    QLabel* DBText5 = nullptr;         // country
    QLabel* DBText6 = nullptr;         // province
    QLabel* DBText7 = nullptr;         // city
    QComboBox* suiComboBox1 = nullptr; // department
    QComboBox* suiComboBox2 = nullptr; // salesperson
    QComboBox* suiComboBox3 = nullptr; // period
    QComboBox* suiComboBox4 = nullptr; // region
    QComboBox* suiComboBox5 = nullptr; // country
    QComboBox* suiComboBox6 = nullptr; // province
    QComboBox* suiComboBox7 = nullptr; // city
    QLabel* Label1 = nullptr;          // "从"
    QLabel* Label2 = nullptr;          // "到"
    TLQDateEdit* jzDateEdit1 = nullptr;
    TLQDateEdit* jzDateEdit2 = nullptr;
    QPushButton* suiButton1 = nullptr; // "开始分析"
    QWidget* FilterBar = nullptr;
    QFrame* suiSideChannel1 = nullptr;
    QVBoxLayout* SideLayout = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel6 = nullptr;

    void suiComboBox1Change(); // department
    void suiComboBox3Change(); // period
    void suiComboBox5Change(); // country
    void suiComboBox6Change(); // province

protected:
    void FormShow() override;

private:
    void buildFilterBar();
    QLabel* dataLabel(const QString& field, bool tableCaption);
    QComboBox* dropDown();
    static void fillList(QComboBox* list, const kestrel::DataSet& data, const QString& field);

    TDM_ClientForm* m_client;
    TDM_AnalyseForm* m_analysis;
    QString m_dateField;
    std::unique_ptr<kestrel::DataSet> AreaData;
    QHash<TLQDBGrid*, QHash<QString, TextHook>> m_textHooks;
};
