/*
 * Declares the window that leads an import from the choice of source to its result. The page
 * builders fill the widget pointers once, in the constructor. After that, the button handlers pass
 * data between three holders: the widgets with the user's input, m_source with the open
 * connection, and m_import with the columns and the mapping. A source must be opened before a
 * table can be chosen, and a start is ignored without one.
 */
#pragma once

#include "CustomerImport.h"
#include "ImportSource.h"
#include "LoadDataRules.h"

#include <T_Dialog.h>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TDM_ClientForm;

// The import wizard: the kind of source, its connection, the source table with the mapping
// of its columns and the owner, then the run with its progress and the result.
class TDataBaseLoadDataForm : public TT_DialogForm
{
    Q_OBJECT

public:
    explicit TDataBaseLoadDataForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TDataBaseLoadDataForm() override;

    // The values are stack indexes, so their order must match the order in which the constructor
    // adds the pages. The source pages follow KindPage in the order of the radio ids, and showPage
    // compares ranges such as SqlServerPage to TablePage.
    enum Page
    {
        KindPage,
        SqlServerPage,
        AccessPage,
        OraclePage,
        ExcelPage,
        OtherPage,
        TablePage,
        ProgressPage,
        ResultPage
    };
    int currentPage() const;

    // The page buttons.
    void NextClick();
    void PriorClick();
    void StartClick();

    // For tests and pictures.
    void chooseKind(LoadDataRules::SourceKind kind);
    // The connection typed for the checked kind, read afresh from the boxes at each call.
    LoadDataRules::SourceInput sourceInput() const;
    // Null when no box was registered under the name.
    QLineEdit* edit(const QString& name) const;
    QCheckBox* systemLogin() const { return m_systemLogin; }
    QComboBox* serverBox() const { return m_server; }
    QComboBox* tableBox() const { return m_table; }
    QComboBox* ownerBox() const { return m_owner; }
    QTableWidget* customerGrid() const { return m_customerGrid; }
    QTableWidget* contactGrid() const { return m_contactGrid; }
    QPlainTextEdit* resultText() const { return m_result; }
    QPushButton* priorButton() const { return m_prior; }
    // The source column chosen in a grid row; setSourceField chooses one.
    QString sourceField(QTableWidget* grid, int row) const;
    void setSourceField(QTableWidget* grid, int row, const QString& column);

public slots:
    // A close during the run takes effect when the run is over.
    void done(int result) override;

private:
    QWidget* kindPage();
    QWidget* sqlServerPage();
    QWidget* accessPage();
    QWidget* oraclePage();
    QWidget* excelPage();
    QWidget* otherPage();
    QWidget* tablePage();
    QWidget* progressPage();
    QWidget* resultPage();
    QWidget* sourcePage(const QString& title, QWidget* body);
    QLineEdit* addEdit(class QFormLayout* form, const QString& name, const QString& label,
                       bool secret = false);
    QWidget* fileRow(QLineEdit* edit, const QString& filter);
    void otherChoices();
    void showPage(int page);
    // True when the source is open and its tables are listed; false after the error was shown.
    bool ConnectSource();
    void TableChanged();
    void fillGrid(QTableWidget* grid, const QList<LoadDataRules::MappingRow>& rows);
    QList<LoadDataRules::MappingRow> gridRows(QTableWidget* grid) const;
    void RunImport();

    TDM_ClientForm* m_client;
    // Holds the source columns and both mappings between the choice of a table and the run.
    CustomerImport m_import;
    // Null until a connection succeeds, and null again after a failed one.
    std::unique_ptr<ImportSource> m_source;
    QStackedWidget* m_pages = nullptr;
    QButtonGroup* m_kinds = nullptr;
    // The text boxes by object name. The map only points to them; their parent widgets own them.
    QMap<QString, QLineEdit*> m_edits;
    QCheckBox* m_systemLogin = nullptr;
    QComboBox* m_server = nullptr;
    QComboBox* m_table = nullptr;
    QComboBox* m_owner = nullptr;
    QTableWidget* m_customerGrid = nullptr;
    QTableWidget* m_contactGrid = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QLabel* m_driverNote = nullptr;
    QPlainTextEdit* m_result = nullptr;
    QPushButton* m_prior = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    // Set while RunImport is at work; it holds off a second start and a close.
    bool m_running = false;
    // A close was asked for during the run and is carried out at its end.
    bool m_closeAfterRun = false;
};
