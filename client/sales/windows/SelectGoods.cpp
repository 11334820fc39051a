/*
 * Lets the user choose one row from a list of products or competitor products, narrowed by name
 * and type. The first show copies the rows of SourceData into m_rows, and the inputs filter that
 * copy, so the opener's own filter stays as it was. SaveData then hands the choice back by
 * locating its key in SourceData and setting Picked. ItemKind and SourceData must be set before
 * the first show, because the grid and the rows are settled there.
 */
#include "SelectGoods.h"

#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DM_Goods.h"
#include "GoodsRules.h"
#include "LQDBGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using kestrel::DataSet;
using kestrel::RecordRef;

// ItemKind is not consulted here, so both grids are built and stay hidden until FormShow reveals
// the matching one. The goods module lookup may give null, which FormShow allows for.
TSelectGoodsForm::TSelectGoodsForm(TDM_ClientForm* client, QWidget* parent)
    : TT_SetForm(parent), m_client(client),
      m_goods(client->findAreaModule<TDM_GoodsForm>(QStringLiteral("DM_GoodsForm")))
{
    setObjectName(QStringLiteral("SelectGoodsForm"));
    setWindowTitle(QStringLiteral("选择商品"));
    auto* layout = new QVBoxLayout(contentPanel());
    auto* bar = new QHBoxLayout;
    m_nameLabel = new QLabel(contentPanel());
    m_name = new QLineEdit(contentPanel());
    m_name->setObjectName(QStringLiteral("suiEdit1"));
    m_type = new QComboBox(contentPanel());
    m_type->setObjectName(QStringLiteral("suiComboBox1"));
    m_type->setMinimumWidth(140);
    bar->addWidget(m_nameLabel);
    bar->addSpacing(LabelGap);
    bar->addWidget(m_name);
    bar->addSpacing(GroupGap);
    bar->addWidget(
        new QLabel(m_client->fieldCaption(QStringLiteral("Product_Type_Name")), contentPanel()));
    bar->addSpacing(LabelGap);
    bar->addWidget(m_type);
    bar->addStretch(1);
    layout->addLayout(bar);
    m_productGrid = new TLQDBGrid(contentPanel());
    m_productGrid->setObjectName(QStringLiteral("LQDBGrid1"));
    m_productGrid->setColumns({{"Product_Type_Name", "商品类别", 100},
                               {"Product_Name", "商品名称", 160},
                               {"Product_Unit", "计量单位", 70},
                               {"Sale_Standard_Price", "标准销售价", 80},
                               {"Sale_Lowest_Price", "最低销售价", 80},
                               {"Stock_Standard_Price", "标准采购价", 80},
                               {"Stock_Tiptop_Price", "最高采购价", 80}});
    m_competitorGrid = new TLQDBGrid(contentPanel());
    m_competitorGrid->setObjectName(QStringLiteral("LQDBGrid2"));
    m_competitorGrid->setColumns({{"Product_Type_Name", "商品类别", 100},
                                  {"Competitor_Product_Name", "商品名称", 160},
                                  {"Competitor_Product_Unit", "计量单位", 70},
                                  {"Competitor_Product_Quote", "产品报价", 80}});
    for (TLQDBGrid* grid : {m_productGrid, m_competitorGrid}) {
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setMinimumSize(640, 320);
        grid->hide();
        layout->addWidget(grid);
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { Confirm(); });
    }
    connect(m_name, &QLineEdit::textChanged, this, [this] { suiEdit1Change(); });
    connect(m_type, &QComboBox::currentTextChanged, this, [this] { suiEdit1Change(); });
}

// Only ItemKind 1 means competitor products; any other value falls back to the Product fields.
// nameField and shownGrid make the same test, so key, name and grid always agree.
QString TSelectGoodsForm::keyField() const
{
    return ItemKind == 1 ? QStringLiteral("Competitor_Product_ID") : QStringLiteral("Product_ID");
}

QString TSelectGoodsForm::nameField() const
{
    return ItemKind == 1 ? QStringLiteral("Competitor_Product_Name")
                         : QStringLiteral("Product_Name");
}

TLQDBGrid* TSelectGoodsForm::shownGrid() const
{
    return ItemKind == 1 ? m_competitorGrid : m_productGrid;
}

void TSelectGoodsForm::FormShow()
{
    // Later shows skip the set-up, so the rows are not copied again and the type list is not
    // rebuilt.
    if (m_started) {
        TT_SetForm::FormShow();
        return;
    }
    m_started = true;
    const bool competitors = ItemKind == 1;
    m_nameLabel->setText(m_client->fieldCaption(nameField()));
    m_productGrid->setVisible(!competitors);
    m_competitorGrid->setVisible(competitors);
    setWindowTitle(CustomCaptions::caption(m_client->CustomTableName(),
                                           competitors ? QStringLiteral("Competitor_Product")
                                                       : QStringLiteral("Product"),
                                           windowTitle()));
    TT_SetForm::FormShow();
    // With no source, or a closed one, nothing is copied. If m_rows is still inactive,
    // suiEdit1Change returns early and CheckData refuses.
    if (SourceData && SourceData->isActive())
        m_rows.copyFrom(*SourceData, false);
    shownGrid()->setDataSet(&m_rows);

    // Clearing the list and adding its first entry both change the current text, and each change
    // would run the filter on a half-built list. The block lasts to the end of the function, which
    // is why suiEdit1Change is called by hand on the last line.
    const QSignalBlocker block(m_type);
    m_type->clear();
    if (m_goods) {
        DataSet* types = m_goods->productTypes();
        m_goods->openIfClosed(*types);
        const int column = types->fieldIndex(u"Product_Type_Name");
        // A missing type column gives a negative index, which ends the loop before its first pass.
        for (int row = 0; column >= 0 && row < types->recordCount(); ++row)
            m_type->addItem(types->textAt(row, column));
    }
    m_type->addItem(GoodsRules::allEntry());
    // The entry from allEntry is added last and preselected: with four types the count is 5 and
    // index 4 is chosen. It is the sole entry when there is no goods module.
    m_type->setCurrentIndex(m_type->count() - 1);
    suiEdit1Change();
}

void TSelectGoodsForm::suiEdit1Change()
{
    if (!m_rows.isActive())
        return;
    const int name = m_rows.fieldIndex(nameField());
    const int type = m_rows.fieldIndex(u"Product_Type_Name");
    // The column indexes are looked up once, not for each record, and the input texts are captured
    // by value, so the filter stays valid after this function returns. It does not follow later
    // typing, so each change has to install a new one. A column that is absent is passed to the
    // rule as an empty string.
    TDM_GoodsForm::applyRecordFilter(&m_rows, [name, type, nameText = m_name->text(),
                                               typeText =
                                                   m_type->currentText()](const RecordRef& row) {
        return GoodsRules::productPasses(typeText, nameText, type < 0 ? QString() : row.text(type),
                                         name < 0 ? QString() : row.text(name));
    });
}

// SaveData reads the current row of m_rows without testing for one, so this check has to come
// first.
bool TSelectGoodsForm::CheckData()
{
    return m_rows.isActive() && !m_rows.isEmpty();
}

// Without a SourceData there is nowhere to report to, and Picked keeps its previous value.
void TSelectGoodsForm::SaveData()
{
    if (!SourceData)
        return;
    const QString key = keyField();
    const QString chosen = m_rows.text(key);
    // The opener's own filter may hide the row; the pick is reported only when found.
    Picked = SourceData->locate(key, chosen);
}
