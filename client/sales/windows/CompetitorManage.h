#pragma once

#include "CompetitorRules.h"
#include "T_MDI.h"

#include <memory>

class CompetitorData;
class QMenu;
class QSplitter;
class QTabWidget;
class TDM_ClientForm;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// The competitors the user sees, with the six lists of the current competitor on tabs.
class TCompetitorManageForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TCompetitorManageForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TCompetitorManageForm() override;

    kestrel::DataSet* CurrentList = nullptr;

    void ShowStatus() override;
    void RefreshData() override;
    void UpdateMenuRights() override;

    CompetitorData& data() const { return *m_data; }
    TLQDBGrid* competitorGrid() const { return m_grid; }
    TLQDBGrid* tabGrid(int tab) const { return m_tabGrids.value(tab); }
    QTabWidget* tabs() const { return m_tabs; }
    QMenu* competitorMenu() const { return m_menu; }
    QMenu* tabMenu() const { return m_tabMenu; }
    // The documents tab works only with the document picker and opener of another area.
    static bool documentsReady();

    void N1Click();  // new competitor
    void N2Click();  // edit competitor
    void N3Click();  // delete competitor
    void N5Click();  // share
    void N6Click();  // tab: new
    void N7Click();  // tab: edit
    void N8Click();  // tab: delete
    void N10Click(); // tab: open the document
    void suiPopupMenu2Popup();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QWidget* buildTabs();
    void buildMenus();
    void suiPageControl1Change();
    void openDetailEditor(int actionCode);
    bool linkDocument(bool isNew);
    QString competitorCaption() const;
    QString tabCaption(int tab) const;

    TDM_ClientForm* m_client;
    std::unique_ptr<CompetitorData> m_data;
    QSplitter* m_splitter = nullptr;
    TLQDBGrid* m_grid = nullptr;
    QTabWidget* m_tabs = nullptr;
    QList<TLQDBGrid*> m_tabGrids;
    QMenu* m_menu = nullptr;
    QMenu* m_tabMenu = nullptr;
    QList<QAction*> m_competitorActions; // new, edit, delete, share
    QList<QAction*> m_tabActions;        // new, edit, delete, open
    QAction* m_tabSeparator = nullptr;
    QMetaObject::Connection m_scroll;
};
