/*
 * Lets the user pick one row from a private copy of a list. A derived form calls copyFrom() once
 * in its constructor; typing then narrows the copy, and OK runs CheckData() and SaveData(), which
 * keeps the row's values for pickedValue(). Filtering the copy leaves the source's own filter and
 * position alone.
 */
#include "ListPicker.h"

#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DataSet.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using kestrel::DataSet;

TListPickerForm::TListPickerForm(TDM_ClientForm& client, const QString& searchField,
                                 const QList<GridColumn>& columns, QWidget* parent)
    : TT_SetForm(parent), m_client(client), m_searchField(searchField)
{
    ActionCode = 0;
    m_list = new DataSet(this);
    auto* layout = new QVBoxLayout(contentPanel());
    auto* top = new QHBoxLayout;
    m_label = new QLabel(client.fieldCaption(searchField), contentPanel());
    m_search = new QLineEdit(contentPanel());
    m_search->setObjectName(QStringLiteral("SearchBox"));
    top->addWidget(m_label);
    top->addSpacing(LabelGap);
    top->addWidget(m_search, 1);
    layout->addLayout(top);
    m_grid = new TLQDBGrid(contentPanel());
    m_grid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_grid->setColumns(columns);
    layout->addWidget(m_grid, 1);
    // Reads the search box afresh for each row tested, so a new text needs only a refilter; an
    // empty box lets every row through.
    m_list->setRecordFilter([this](const kestrel::RecordRef& r) {
        return m_search->text().isEmpty() || r.text(m_searchField).contains(m_search->text());
    });
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        if (!m_list->isActive())
            return;
        m_list->setFiltered(true);
        m_list->refilter();
    });
    // A double click presses OK, so it passes the same check as the button.
    connect(m_grid, &QAbstractItemView::doubleClicked, okButton(), &QAbstractButton::click);
    resize(480, 420);
}

void TListPickerForm::copyFrom(const DataSet& source)
{
    m_list->copyFrom(source, false);
    m_list->setFiltered(true);
    m_grid->setDataSet(m_list);
}

bool TListPickerForm::CheckData()
{
    // A search text that matches nothing leaves the filtered list empty, so OK is refused then
    // too.
    if (!m_list->isActive() || m_list->isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("请选择") + m_client.fieldCaption(m_searchField));
        return false;
    }
    return true;
}

void TListPickerForm::SaveData()
{
    // Every field is kept, also those without a grid column. The names are lowered because
    // pickedValue() looks them up in lower case.
    for (const kestrel::DataField& field : m_list->fields())
        m_picked.insert(field.name.toLower(), m_list->text(field.name));
    Picked = true;
}
