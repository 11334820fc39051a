#pragma once

#include "BaseDataStore.h"
#include "T_MDI.h"

#include <QList>

class QPushButton;
class QTabWidget;
class TDM_ClientForm;
class TLQDBGrid;

// The custom-settings window "自定义设置": the captions of fields and tables and the
// document-number prefixes, one tab each, edited in place and saved per tab. The rows are
// fixed: no row can be added.
class TBaseData_CustomForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TBaseData_CustomForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    QTabWidget* pages() const { return m_tabs; } // suiPageControl1
    TLQDBGrid* grid(int tab) const { return m_grids.value(tab); }
    const CustomSettingsTab& currentTab() const;
    BaseDataStore& store() { return m_store; }

    void PrepareControls() override;
    void ShowStatus() override;
    void RefreshData() override;

    void suiButton2Click(); // 保存设置
    void suiButton1Click(); // 恢复默认值
    void suiButton3Click(); // 取 消
    void suiPageControl1Change();
    // Asks whether to save unsaved tabs and saves them on "是"; the window closes anyway.
    void FormCloseQuery();

public slots:
    void done(int result) override;

protected:
    void FormClose() override;

private:
    void applyTitles();

    BaseDataStore m_store;
    QTabWidget* m_tabs = nullptr;
    QList<TLQDBGrid*> m_grids;
    bool m_closing = false;
};
