/*
 * Moves one area row between the store's shared data set and four line edits plus a memo. The
 * constructor only builds the widgets; the first FormShow fills them and fixes m_key, which
 * CheckData passes to the duplicate count and SaveData uses to find a new row again. Typed text
 * stays in the widgets until SaveData writes the row, posts it and has the store save it.
 * CancelData reverts a row that is still open or was posted but not saved.
 */
#include "Set_Area.h"

#include "BaseDataRules.h"
#include "BaseDataStore.h"
#include "ClientDialogs.h"
#include "DM_Client.h"

#include <DataSet.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using kestrel::DataSet;

namespace {

// The order is shared: entry i belongs to m_edits[i] and grid row i, and entries 0 to 2 also to
// requiredLabels()[i]. Reordering only one of them would store a city as a province.
const char* const kFields[] = {"Base_Cust_Area_Country", "Base_Cust_Area_Province",
                               "Base_Cust_Area_City", "Base_Cust_Area_Code"};

} // namespace

QStringList TSet_AreaForm::requiredLabels()
{
    return {QStringLiteral("国家名称"), QStringLiteral("省区名称"), QStringLiteral("城市名称")};
}

TSet_AreaForm::TSet_AreaForm(BaseDataStore& store, int actionCode, QWidget* parent)
    : TT_SetForm(parent), m_store(store)
{
    setObjectName(QStringLiteral("Set_AreaForm"));
    ActionCode = actionCode;
    // Three fixed captions plus the store's caption for the code make four, one for each turn of
    // the loop below.
    const QStringList labels = requiredLabels()
                               << m_store.fieldCaption(QStringLiteral("Base_Cust_Area_Code"));
    auto* grid = new QGridLayout(contentPanel());
    grid->setHorizontalSpacing(15); // each edit 15 pixels right of its label
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = new QLineEdit(contentPanel());
        m_edits[i]->setObjectName(QString::fromLatin1(kFields[i]));
        grid->addWidget(new QLabel(labels[i] + QStringLiteral("："), contentPanel()), i, 0);
        grid->addWidget(m_edits[i], i, 1);
    }
    m_memo = new QPlainTextEdit(contentPanel());
    grid->addWidget(new QLabel(m_store.fieldCaption(QStringLiteral("Base_Cust_Area_Memo")) +
                                   QStringLiteral("："),
                               contentPanel()),
                    4, 0, Qt::AlignTop);
    grid->addWidget(m_memo, 4, 1);
    resize(380, 300);
}

DataSet& TSet_AreaForm::dataSet() const
{
    // The area table must be known to the rules and its data set must exist in the store, since
    // both pointers are dereferenced here.
    return *m_store.dataSet(*BaseDataRules::find(BaseDataRules::kAreaTable));
}

void TSet_AreaForm::FormShow()
{
    TT_SetForm::FormShow();
    // A second show must not overwrite what was typed or draw another key.
    if (m_prepared) {
        return;
    }
    m_prepared = true;
    setWindowTitle(m_store.tableCaption(BaseDataRules::kAreaTable));
    DataSet& ds = dataSet();
    if (ActionCode == SetFormProtocol::ActionEdit) {
        for (int i = 0; i < 4; ++i) {
            m_edits[i]->setText(ds.text(QString::fromLatin1(kFields[i])));
        }
        m_memo->setPlainText(ds.text(u"Base_Cust_Area_Memo"));
        m_key = ds.text(u"Base_Cust_Area_ID");
        m_edits[0]->setFocus();
    } else if (ActionCode == SetFormProtocol::ActionNew) {
        const bool empty = ds.isEmpty();
        // An empty set has no current row to copy from, so all edits stay blank and the cursor
        // starts at the country. With a current row, country and province are taken over and the
        // cursor goes to the city.
        if (!empty) {
            m_edits[0]->setText(ds.text(u"Base_Cust_Area_Country"));
            m_edits[1]->setText(ds.text(u"Base_Cust_Area_Province"));
        }
        // The key is drawn once here and not in SaveData, so a second OK after a refused save
        // finds the same row instead of appending another.
        m_key = TDM_ClientForm::NewGuid();
        (empty ? m_edits[0] : m_edits[2])->setFocus();
    }
}

bool TSet_AreaForm::CheckData()
{
    const QStringList labels = requiredLabels();
    for (int i = 0; i < 3; ++i) {
        if (m_edits[i]->text().trimmed().isEmpty()) {
            ClientDialogs::MessageDialog(BaseDataRules::missingAreaText(labels[i]));
            m_edits[i]->setFocus();
            return false;
        }
    }
    // The names are compared trimmed, just as SaveData stores them; " A " and "A" count as one
    // city.
    if (m_store.sameAreaCount(m_key, m_edits[0]->text().trimmed(), m_edits[1]->text().trimmed(),
                              m_edits[2]->text().trimmed()) > 0) {
        ClientDialogs::MessageDialog(BaseDataRules::duplicateAreaText());
        m_edits[2]->setFocus();
        return false;
    }
    return true;
}

void TSet_AreaForm::SaveData()
{
    DataSet& ds = dataSet();
    // The row is opened for change only now: the dialog may have been open a long time
    // and nothing of it is pending in the data set before OK.
    // A new row whose save was refused is still there, under its key: it is written again.
    if (ActionCode == SetFormProtocol::ActionNew && !ds.locate(u"Base_Cust_Area_ID", m_key)) {
        ds.append();
        ds.setValue(u"Base_Cust_Area_ID", m_key);
    } else {
        ds.edit();
    }
    for (int i = 0; i < 4; ++i) {
        ds.setValue(QString::fromLatin1(kFields[i]), m_edits[i]->text().trimmed());
    }
    ds.setValue(u"Base_Cust_Area_Memo", m_memo->toPlainText());
    ds.post();
    // Saved is set last, so an exception from the save leaves it false.
    m_store.save(*BaseDataRules::find(BaseDataRules::kAreaTable));
    Saved = true;
}

void TSet_AreaForm::CancelData()
{
    DataSet& ds = dataSet();
    if (ds.isActive() && (ds.state() != DataSet::State::Browse ||
                          ds.rowStatus() != kestrel::RowStatus::Unmodified)) {
        ds.revertRecord();
    }
}
