#pragma once

#include "LabelCustomers.h"
#include "PrintLabelRules.h"

#include <T_MDI.h>

#include <QList>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TDM_ClientForm;
class TLQDBGrid;
class TLQDateEdit;

// The envelope-label wizard: a welcome page, the customer conditions, the customers found
// and the envelope settings, from which the labels open in the print preview. The pages
// change only by their buttons.
class TToolsPrintLabelForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TToolsPrintLabelForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    int LabelGap = 10;
    int GroupGap = 20;

    enum Page
    {
        WelcomePage,
        ConditionPage,
        ResultPage,
        EnvelopePage
    };
    int currentPage() const;
    void showPage(int page);

    // The condition page as the customer query reads it.
    PrintLabelRules::Conditions conditions() const;
    // page 2's "下一步": the query, then the result page; an error leaves page 2.
    void QueryCustomers();
    // "打印预览": the labels in the print preview, modally; nothing while one is open.
    void showPreview();
    // The texts page 4 gives the labels.
    TLabelReport::Texts labelTexts() const;

    // For tests and pictures.
    QLineEdit* textBox(PrintLabelRules::TextBox box) const { return m_texts[box]; }
    QComboBox* lookupBox(PrintLabelRules::Lookup lookup) const { return m_lookups[lookup]; }
    QComboBox* countryBox() const { return m_country; }
    QComboBox* provinceBox() const { return m_province; }
    QComboBox* cityBox() const { return m_city; }
    QComboBox* ownerBox() const { return m_owner; }
    QComboBox* senderBox() const { return m_sender; }
    QCheckBox* allDates(PrintLabelRules::DateRow row) const { return m_dateRows[row].all; }
    TLQDateEdit* fromDate(PrintLabelRules::DateRow row) const { return m_dateRows[row].from; }
    TLQDateEdit* toDate(PrintLabelRules::DateRow row) const { return m_dateRows[row].to; }
    QLineEdit* fallbackBox() const { return m_fallback; }
    QList<QLineEdit*> companyBoxes() const { return m_company; }
    TLQDBGrid* resultGrid() const { return m_grid; }
    QLabel* welcomeLabel() const { return m_welcome; }
    QLabel* captionOf(QWidget* editor) const;

    // Which preview would open (tests replace the modal run).
    using PreviewRunner = std::function<void(const TLabelReport& report)>;
    void setPreviewRunner(PreviewRunner runner) { m_previewRunner = std::move(runner); }

protected:
    void FormShow() override;

private:
    struct Pair
    {
        QLabel* caption = nullptr;
        QWidget* editor = nullptr;
    };
    struct DateRow
    {
        QLabel* caption = nullptr;
        QLabel* from_ = nullptr;
        TLQDateEdit* from = nullptr;
        QLabel* to_ = nullptr;
        TLQDateEdit* to = nullptr;
        QCheckBox* all = nullptr;
    };

    QWidget* welcomePage();
    QWidget* conditionPage();
    QWidget* resultPage();
    QWidget* envelopePage();
    QWidget* buttonRow(QWidget* page, const QList<QPair<QString, std::function<void()>>>& buttons);
    Pair addPair(QWidget* parent, const QString& caption, QWidget* editor, int row, int column);
    QComboBox* newCombo(QWidget* parent, bool editable = false);

    void FillConditionLists();
    void ArrangeCaptions();
    void suiComboBox7Change();
    void suiComboBox8Change();
    QString fieldCaption(const QString& field) const;
    QString tableCaption(const QString& table) const;

    TDM_ClientForm* m_client;
    LabelCustomers m_data;
    QList<LabelCustomers::AreaRow> m_areaCopy; // AreaCopy
    QStackedWidget* m_pages = nullptr;
    QLabel* m_welcome = nullptr;
    std::array<QLineEdit*, PrintLabelRules::TextBoxCount> m_texts{};
    std::array<QComboBox*, PrintLabelRules::LookupCount> m_lookups{};
    QComboBox* m_country = nullptr;
    QComboBox* m_province = nullptr;
    QComboBox* m_city = nullptr;
    std::array<DateRow, PrintLabelRules::DateRowCount> m_dateRows{};
    QComboBox* m_owner = nullptr;
    QList<QList<Pair>> m_conditionColumns; // the condition pairs by caption column: rows of both groups
    TLQDBGrid* m_grid = nullptr;
    QList<QLineEdit*> m_company;
    QList<QLabel*> m_companyCaptions;
    QComboBox* m_sender = nullptr;
    QLabel* m_senderCaption = nullptr;
    QLineEdit* m_fallback = nullptr;
    PreviewRunner m_previewRunner;
    bool m_arranged = false;
};
