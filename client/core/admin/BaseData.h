#pragma once

#include "BaseDataRules.h"
#include "BaseDataStore.h"
#include "T_MDI.h"

#include <QList>

#include <functional>

class QComboBox;
class QMenu;
class QPushButton;
class QStackedWidget;
class TDM_ClientForm;
class TLQDBGrid;
class TT_SetForm;

// The base-data window "基础数据": one page per lookup table, chosen from a drop-down
// list, each page a grid over the table's data set of the base-data module, with new,
// edit and delete (the default row and rows still in use are kept).
class TBaseDataForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TBaseDataForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    TLQDBGrid* CurrentGrid = nullptr;
    const BaseDataTable& currentTable() const;
    QString currentCaption() const;

    QComboBox* pageList() const { return m_pages; } // suiComboBox1
    TLQDBGrid* grid(const QString& table) const;
    QMenu* popupMenu() const { return m_menu; }
    BaseDataStore& store() { return m_store; }

    // Shows the page of the table (through the drop-down list).
    void showTable(const QString& table);

    void PrepareControls() override;
    void ShowStatus() override;
    void RefreshData() override;

    // New (tag 0) and edit (tag 1) of the current page's row; delete.
    void suiButton1Click(int tag);
    void suiButton3Click();
    void suiComboBox1Change();
    void BindFind();

    // The editor about to run, for tests that drive it instead of a user.
    static inline std::function<void(TT_SetForm* editor)> editorHook;

protected:
    void FormShow() override;

private:
    struct Page
    {
        BaseDataTable table;
        TLQDBGrid* grid = nullptr;
    };
    const Page* currentPage() const;
    void runEditor(TT_SetForm* editor);

    BaseDataStore m_store;
    QList<Page> m_pageList;
    QComboBox* m_pages = nullptr;
    QStackedWidget* m_stack = nullptr;
    QMenu* m_menu = nullptr;
};
