// The goods, stock, picker and competitor windows on a local client: which rows each
// filter lists, which menu entries are offered, and what the picker reports.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"
#include "SalesFixture.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <CompetitorData.h>
#include <CompetitorManage.h>
#include <CompetitorRules.h>
#include <DM_Goods.h>
#include <DataSet.h>
#include <GoodsManage.h>
#include <Goods_ChangeStorage.h>
#include <LQComboBox.h>
#include <LQDBGrid.h>
#include <SelectGoods.h>
#include <Set_Goods.h>
#include <Set_GoodsType.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

using kestrel::DataSet;
using rightsfixture::scalar;

namespace {

QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found =
        tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

QStringList names(const DataSet& ds, const QString& field)
{
    QStringList out;
    const int column = ds.indexOf(field);
    for (int row = 0; row < ds.recordCount(); ++row)
        out << ds.textAt(row, column);
    out.sort();
    return out;
}

} // namespace

class TestSalesWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void goodsTreeListsTheExactType();
    void productEditorTakesNewUnitsAndRefusesDuplicates();
    void productEditorStaysOpenOnRefusal();
    void typeUnderRootIsTopLevel();
    void stockFiltersByContainedTexts();
    void pickerNarrowsAndPicks_data();
    void pickerNarrowsAndPicks();
    void pickerWithNothingListedStaysOpen();
    void competitorTabsFollowTheCompetitor();
    void competitorDocumentsThroughThePicker();

private:
    std::unique_ptr<rightsfixture::LocalClient> m_local;
    TDM_GoodsForm* goods() const
    {
        return m_local->form->findAreaModule<TDM_GoodsForm>("DM_GoodsForm");
    }
};

void TestSalesWindows::initTestCase()
{
    AreaModuleRegistry::registerModule<TDM_GoodsForm>(QStringLiteral("DM_GoodsForm"));
}

void TestSalesWindows::init()
{
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    salesfixture::addGoods(m_local->db());
    salesfixture::addCompetitors(m_local->db(), m_local->form->CurrentUserID);
}

void TestSalesWindows::cleanup()
{
    m_local.reset();
}

void TestSalesWindows::goodsTreeListsTheExactType()
{
    TGoodsManageForm window(m_local->form.get());
    window.show();
    QTreeWidget* tree = window.typeTree();
    QCOMPARE(tree->topLevelItemCount(), 1); // the root, captioned with the type caption
    QTreeWidgetItem* a = findNode(tree, "A");
    QVERIFY(a && findNode(tree, "A1") && findNode(tree, "AB"));
    QCOMPARE(findNode(tree, "A1")->parent(), a);
    // The window narrows its own view of the products; the module's set stays whole.
    const DataSet& shown = *window.productGrid()->dataSet();
    tree->setCurrentItem(a);
    QCOMPARE(names(shown, "Product_Name"), QStringList{"螺栓"});
    QCOMPARE(goods()->products()->recordCount(), 3);
    tree->setCurrentItem(tree->topLevelItem(0));
    QCOMPARE(shown.recordCount(), 3);
    window.close();
    QVERIFY(!goods()->products()->isFiltered());
}

void TestSalesWindows::productEditorTakesNewUnitsAndRefusesDuplicates()
{
    goods()->openIfClosed(*goods()->productTypes());
    goods()->openIfClosed(*goods()->products());
    QVERIFY(goods()->productTypes()->locate(u"Product_Type_ID", "TAB"));
    DialogRecorder dialogs;
    {
        TSet_GoodsForm editor(goods());
        editor.ActionCode = 0;
        editor.show();
        qobject_cast<QLineEdit*>(editor.Fields.editor("Product_Name"))->setText("铆钉");
        editor.unitChoice()->setCurrentText("箱");
        // A typed unit is offered at once.
        QVERIFY(editor.unitChoice()->findText("箱") >= 0);
        editor.Confirm();
        QVERIFY2(editor.Saved, qPrintable(dialogs.allTexts().join('\n')));
    }
    QSqlQuery row(m_local->db());
    QVERIFY(row.exec("select Product_Unit, Product_Storage, Product_Type_ID from Product where "
                     "Product_Name = '铆钉'") &&
            row.next());
    QCOMPARE(row.value(0).toString(), QStringLiteral("箱"));
    QCOMPARE(row.value(1).toDouble(), 0.0);
    QCOMPARE(row.value(2).toString(), QStringLiteral("TAB"));
    {
        TSet_GoodsForm editor(goods());
        editor.ActionCode = 0;
        editor.show();
        qobject_cast<QLineEdit*>(editor.Fields.editor("Product_Name"))->setText("螺栓");
        editor.Confirm();
        QVERIFY(!editor.Saved);
        QCOMPARE(dialogs.texts(DialogKind::Information).value(0),
                 QStringLiteral("'螺栓' 已经存在，请检查！"));
        editor.reject();
    }
    QVERIFY(!goods()->products()->hasChanges());
}

void TestSalesWindows::productEditorStaysOpenOnRefusal()
{
    QSqlDatabase db = m_local->db();
    salesfixture::exec(db, "create trigger refuse_product before insert on Product "
                           "begin select raise(abort, 'refused'); end");
    goods()->openIfClosed(*goods()->productTypes());
    goods()->openIfClosed(*goods()->products());
    QVERIFY(goods()->productTypes()->locate(u"Product_Type_ID", "TA"));
    DialogRecorder dialogs;
    TSet_GoodsForm editor(goods());
    editor.ActionCode = 0;
    editor.show();
    auto* name = qobject_cast<QLineEdit*>(editor.Fields.editor("Product_Name"));
    name->setText("铆钉");
    editor.okButton()->click();
    QVERIFY(editor.isVisible());
    QVERIFY(!editor.Saved);
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    QCOMPARE(name->text(), QStringLiteral("铆钉"));
    QCOMPARE(rightsfixture::count(db, "select count(*) from Product"), 3);

    // Put right and tried again: the one new product, renamed, not a second row.
    salesfixture::exec(db, "drop trigger refuse_product");
    name->setText("铆钉M6");
    editor.okButton()->click();
    QVERIFY(!editor.isVisible());
    QVERIFY(editor.Saved);
    QCOMPARE(rightsfixture::count(db, "select count(*) from Product"), 4);
    QCOMPARE(rightsfixture::count(db, "select count(*) from Product where Product_Name = "
                                      "'铆钉M6' and Product_Type_ID = 'TA'"),
             1);
    QVERIFY(!goods()->products()->hasChanges());
}

void TestSalesWindows::typeUnderRootIsTopLevel()
{
    goods()->openIfClosed(*goods()->productTypes());
    DialogRecorder dialogs;
    TSet_GoodsTypeForm editor(goods());
    editor.ActionCode = 0;
    editor.ParentTypeID = GoodsRules::parentOfNewType(false, "TA");
    editor.show();
    qobject_cast<QLineEdit*>(editor.Fields.editor("Product_Type_Name"))->setText("B");
    editor.Confirm();
    QVERIFY(editor.Saved);
    QCOMPARE(scalar(m_local->db(),
                    "select Product_Type_ParentID from Product_Type where Product_Type_Name = 'B'")
                 .toString(),
             QStringLiteral("-1"));
}

void TestSalesWindows::stockFiltersByContainedTexts()
{
    TGoods_ChangeStorageForm window(m_local->form.get());
    window.show();
    // The window's own views of the products and their adjustments.
    const DataSet& products = *window.productGrid()->dataSet();
    const DataSet& adjustments = *window.historyGrid()->dataSet();
    window.typeBox()->setCurrentText("A");
    // "A" also lists the products of "A1" and "AB".
    QCOMPARE(products.recordCount(), 3);
    window.typeBox()->setCurrentText("AB");
    QCOMPARE(names(products, "Product_Name"), QStringList{"垫片"});
    window.productNameBox()->setText("螺");
    QCOMPARE(products.recordCount(), 0);

    window.dateBox()->setText("2006-05");
    QCOMPARE(adjustments.recordCount(), 1);
    window.dateBox()->setText("2006-06");
    QCOMPARE(adjustments.recordCount(), 0);

    window.pages()->setCurrentIndex(0);
    window.suiPopupMenu1Popup();
    QVERIFY(!window.newAdjustmentAction()->isVisible());
    window.pages()->setCurrentIndex(1);
    window.suiPopupMenu1Popup();
    QVERIFY(window.newAdjustmentAction()->isVisible());
    window.close();
    QVERIFY(!goods()->products()->hasRecordFilter());
    QCOMPARE(goods()->products()->recordCount(), 3);
}

void TestSalesWindows::pickerNarrowsAndPicks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("products, all") << 0 << ""
                                   << "[全部]" << QStringList{"垫片", "螺栓", "螺母"};
    QTest::newRow("products, name") << 0 << "螺"
                                    << "[全部]" << QStringList{"螺栓", "螺母"};
    QTest::newRow("products, name and type") << 0 << "螺"
                                             << "A1" << QStringList{"螺母"};
    QTest::newRow("competitor products, type A")
        << 1 << ""
        << "A" << QStringList{"不锈钢螺母", "高强螺栓", "弹簧垫片"};
}

void TestSalesWindows::pickerNarrowsAndPicks()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QStringList, listed);
    DataSet* source = nullptr;
    CompetitorData competitors(*m_local->form);
    if (kind == 0) {
        source = goods()->products();
        goods()->openIfClosed(*source);
    } else {
        competitors.LoadData();
        competitors.clearFilters();
        source = competitors.tabList(0);
    }
    source->first();
    const QString before = source->text(kind == 0 ? u"Product_ID" : u"Competitor_Product_ID");
    TSelectGoodsForm picker(m_local->form.get());
    picker.SourceData = source;
    picker.ItemKind = kind;
    picker.ActionCode = 0;
    picker.show();
    picker.nameBox()->setText(name);
    picker.typeBox()->setCurrentText(type);
    const QString nameField = kind == 0 ? "Product_Name" : "Competitor_Product_Name";
    listed.sort();
    QCOMPARE(names(picker.ClientDataSet1(), nameField), listed);
    QVERIFY(picker.productGrid()->isVisibleTo(&picker) == (kind == 0));
    picker.ClientDataSet1().last();
    const QString chosen = picker.ClientDataSet1().text(nameField);
    picker.Confirm();
    QVERIFY(picker.Picked);
    QCOMPARE(source->text(nameField), chosen);
    Q_UNUSED(before);
}

void TestSalesWindows::pickerWithNothingListedStaysOpen()
{
    goods()->openIfClosed(*goods()->products());
    goods()->products()->first();
    const QString before = goods()->products()->text(u"Product_ID");
    TSelectGoodsForm picker(m_local->form.get());
    picker.SourceData = goods()->products();
    picker.ItemKind = 0;
    picker.ActionCode = 0;
    picker.show();
    picker.nameBox()->setText("不存在");
    QVERIFY(picker.ClientDataSet1().isEmpty());
    picker.Confirm();
    QVERIFY(picker.isVisible());
    QVERIFY(!picker.Picked);
    picker.reject();
    QVERIFY(!picker.Picked);
    QCOMPARE(goods()->products()->text(u"Product_ID"), before);
}

void TestSalesWindows::competitorTabsFollowTheCompetitor()
{
    AreaOpeners::clear();
    TCompetitorManageForm window(m_local->form.get());
    window.show();
    DataSet* list = window.data().competitors();
    QCOMPARE(list->recordCount(), 2);
    QVERIFY(list->locate(u"Competitor_ID", "C1"));
    QCOMPARE(window.data().tabList(0)->recordCount(), 2);
    QCOMPARE(window.data().tabList(3)->recordCount(), 1);
    QVERIFY(list->locate(u"Competitor_ID", "C2"));
    QCOMPARE(window.data().tabList(0)->recordCount(), 1);
    QCOMPARE(window.data().tabList(3)->recordCount(), 0);
    // Without the document picker the documents tab stays disabled.
    QVERIFY(!window.tabs()->isTabEnabled(4));
    // The administrator holds every right: the competitor menu is all enabled.
    window.UpdateMenuRights();
    for (QAction* action : window.competitorMenu()->actions())
        QVERIFY2(action->isSeparator() || action->isEnabled(), qPrintable(action->text()));
    window.tabs()->setCurrentIndex(3);
    window.suiPopupMenu2Popup();
    const QList<QAction*> actions = window.tabMenu()->actions();
    QVERIFY(actions[0]->isEnabled());  // new activity
    QVERIFY(!actions[1]->isEnabled()); // C2 has none to edit
    QVERIFY(!actions[4]->isVisible()); // "打开" only on the documents tab
    window.close();
    QVERIFY(!window.data().tabList(0)->isFiltered());
}

void TestSalesWindows::competitorDocumentsThroughThePicker()
{
    // With the document store's picker and opener registered the documents tab works: the
    // chosen document is linked field by field (a name holding ";" stays whole) and opens
    // by its key.
    AreaOpeners::pickDocument = [] {
        return StoredDocument{"D9", "报价;第二版.doc", 48213, 1, "2026-12-07 10:00:00", "张三"};
    };
    QStringList opened;
    AreaOpeners::openStoredDocument = [&opened](const QString& id, const QString& name) {
        opened << id + "|" + name;
    };
    TCompetitorManageForm window(m_local->form.get());
    window.show();
    QVERIFY(window.tabs()->isTabEnabled(CompetitorRules::DocumentsTab));
    QVERIFY(window.data().competitors()->locate(u"Competitor_ID", "C2"));
    window.tabs()->setCurrentIndex(CompetitorRules::DocumentsTab);
    window.N6Click();
    QCOMPARE(rightsfixture::scalar(m_local->db(),
                                   "select Document_Name || '|' || Document_Size || '|' || "
                                   "Document_Type_ID from Competitor_Document where "
                                   "Competitor_ID = 'C2'")
                 .toString(),
             QStringLiteral("报价;第二版.doc|48213|1"));
    window.N10Click();
    QCOMPARE(opened, QStringList{QStringLiteral("D9|报价;第二版.doc")});
    window.close();
    AreaOpeners::clear();
}

KESTREL_CLIENT_TEST_MAIN(TestSalesWindows)
#include "tst_SalesWindows.moc"
