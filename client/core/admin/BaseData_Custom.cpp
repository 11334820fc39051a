/*
 * Builds a tabbed window with one editable grid for each entry of CustomSettings::tabs(), bound to
 * a data set of m_store. The tab index, the index in m_grids and the position in
 * CustomSettings::tabs() are the same number, and currentTab() and applyTitles() depend on that.
 * Edits stay in the data sets until the save button, the restore button or the question at closing
 * passes them to the store.
 */
#include "BaseData_Custom.h"

#include "ClientDialogs.h"
#include "LQDBGrid.h"

#include <DataSet.h>
#include <DataSetModel.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// Offers no editor in the columns a tab shows for reference only.
class ReadOnlyColumnsDelegate : public QStyledItemDelegate
{
public:
    ReadOnlyColumnsDelegate(QStringList fields, QObject* parent)
        : QStyledItemDelegate(parent), m_fields(std::move(fields))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // The column is identified by the field name in its header data, so the match holds
        // whatever its position or title.
        const QString field =
            index.model()
                ->headerData(index.column(), Qt::Horizontal, kestrel::DataSetModel::FieldNameRole)
                .toString();
        if (m_fields.contains(field, Qt::CaseInsensitive)) {
            // A null editor makes the view open none: the cell can be read and selected but not
            // typed into.
            return nullptr;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    QStringList m_fields;
};

} // namespace

TBaseData_CustomForm::TBaseData_CustomForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent), m_store(*client)
{
    setObjectName(QStringLiteral("BaseData_CustomForm"));
    setWindowTitle(CustomSettings::windowCaption());
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("suiPageControl1"));
    layout->addWidget(m_tabs, 1);

    m_store.fillCustomTabs();
    // The ban on new rows holds until FormClose lifts it.
    m_store.setCustomInsertAllowed(false);
    for (const CustomSettingsTab& tab : CustomSettings::tabs()) {
        auto* grid = new TLQDBGrid(m_tabs);
        grid->setObjectName(QStringLiteral("LQDBGrid_") + tab.dataSet);
        grid->setTag(1);
        QList<GridColumn> columns;
        QStringList readOnly;
        for (const CustomSettingsColumn& c : tab.columns) {
            // Fields starting with "Base_Order" get a width of 130, the others 210.
            columns << GridColumn{c.field, c.title,
                                  c.field.startsWith(QLatin1String("Base_Order")) ? 130 : 210};
            if (c.readOnly) {
                readOnly << c.field;
            }
        }
        grid->setColumns(columns);
        // The grid is passed as parent because setItemDelegate does not take ownership.
        grid->setItemDelegate(new ReadOnlyColumnsDelegate(readOnly, grid));
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        grid->setDataSet(m_store.dataSet(tab));
        m_tabs->addTab(grid, tab.caption);
        m_grids << grid;
    }

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    const QList<QPair<QString, QString>> buttons{{"suiButton2", QStringLiteral("保存设置")},
                                                 {"suiButton1", QStringLiteral("恢复默认值")},
                                                 {"suiButton3", QStringLiteral("取 消")}};
    // The object name picks the handler. The last branch takes whatever is left, so a further
    // button would close the window unless it gets a branch of its own.
    for (const auto& [name, text] : buttons) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        bottom->addWidget(button);
        if (name == QLatin1String("suiButton2")) {
            connect(button, &QPushButton::clicked, this, [this] { suiButton2Click(); });
        } else if (name == QLatin1String("suiButton1")) {
            connect(button, &QPushButton::clicked, this, [this] { suiButton1Click(); });
        } else {
            connect(button, &QPushButton::clicked, this, [this] { suiButton3Click(); });
        }
    }
    layout->addLayout(bottom);
    m_tabs->setCurrentIndex(0);
    // Connected last, because adding the first tab already emits currentChanged.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { suiPageControl1Change(); });
    resize(640, 480);
}

const CustomSettingsTab& TBaseData_CustomForm::currentTab() const
{
    // Without a current tab the index is -1, which becomes 0; at() still needs at least one tab in
    // the list.
    return CustomSettings::tabs().at(qMax(0, m_tabs->currentIndex()));
}

void TBaseData_CustomForm::applyTitles()
{
    // The tabs' column titles are this window's own, not captions of the caption table.
    const QList<CustomSettingsTab>& tabs = CustomSettings::tabs();
    for (int t = 0; t < m_grids.size(); ++t) {
        for (int c = 0; c < tabs[t].columns.size(); ++c) {
            m_grids[t]->setColumnTitle(c, tabs[t].columns[c].title);
        }
    }
}

void TBaseData_CustomForm::PrepareControls()
{
    TT_MDIForm::PrepareControls();
    // Runs after the base class so that this window's titles have the last word.
    applyTitles();
}

void TBaseData_CustomForm::ShowStatus()
{
    const DataSet* ds = m_store.dataSet(currentTab());
    ShowRecordCount(ds->isActive() ? ds->recordCount() : 0);
}

void TBaseData_CustomForm::suiPageControl1Change()
{
    ShowStatus();
}

void TBaseData_CustomForm::suiButton2Click()
{
    m_store.saveCustomTab(currentTab());
}

void TBaseData_CustomForm::suiButton1Click()
{
    if (!ClientDialogs::QuestionDialog(CustomSettings::restoreQuestion())) {
        return;
    }
    m_store.restoreCustomDefaults(currentTab());
}

void TBaseData_CustomForm::suiButton3Click()
{
    close();
}

void TBaseData_CustomForm::FormCloseQuery()
{
    const QList<const CustomSettingsTab*> changed = m_store.changedCustomTabs();
    // With nothing changed the question is not asked at all.
    if (changed.isEmpty() || !ClientDialogs::QuestionDialog(CustomSettings::closeQuestion())) {
        return;
    }
    for (const CustomSettingsTab* tab : changed) {
        m_store.saveCustomTab(*tab);
    }
}

void TBaseData_CustomForm::done(int result)
{
    if (!m_closing) {
        // Set before the question is shown, so a second done() while it is open goes straight to
        // the base class and does not ask again.
        m_closing = true;
        FormCloseQuery();
    }
    TT_MDIForm::done(result);
}

void TBaseData_CustomForm::FormClose()
{
    m_store.setCustomInsertAllowed(true);
    TT_MDIForm::FormClose();
}

void TBaseData_CustomForm::RefreshData()
{
    showStatusText(QStringLiteral("正在刷新..."));
    // Lets the status text be painted before the reload blocks; clicks and keys wait, so nothing
    // can start in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_store.reloadCaptions();
    showStatusText(QStringLiteral("刷新完毕"));
}
