/*
 * Tests the base-data window, the custom-settings window and the store that carries out deletions,
 * all on real SQLite files. For each run, init builds a numbered database and a client logged in
 * as the administrator, and cleanup takes them down in reverse. A test typically adds rows by SQL
 * behind the client, positions a dataset on the row it wants, clicks a window button, and then
 * compares the dialog texts, the dataset and the database with each other. Editors are driven from
 * inside the click through the static editorHook, and status texts are collected in m_status. Both
 * are shared by all windows, so they must be cleared after every run.
 */
#include "BaseData.h"
#include "BaseDataFixture.h"
#include "BaseData_Custom.h"
#include "ClientTestMain.h"
#include "CustomCaptions.h"
#include "DM_Client.h"
#include "DialogRecorder.h"
#include "Filter.h"
#include "LQDBGrid.h"
#include "LocalDataService.h"
#include "Set_Area.h"
#include "Set_BaseData.h"

#include <DataSet.h>
#include <SeedKeys.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>

using kestrel::DataSet;

// The base-data and custom-settings windows in the local run mode, on a fresh SQLite
// database with the application's schema, seed rows and named queries.
class TestBaseData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test, and around each row of a test that has
    // data, so no row sees the database changes of another.
    void init();
    void cleanup();
    void deleteRules_data();
    void deleteRules();
    void failedDeleteKeepsTheRow();
    void editOfDefaultRowRefused_data();
    void editOfDefaultRowRefused();
    void newNameAndDuplicate();
    void newAreaTakesCountryAndProvince();
    void pagesCaptionedAndRefreshed();
    void customCaptionSavedAndRestored();
    void closingAsksToSaveChangedTab();
    void prefixTabEditsOnlyPrefixAndLength();

private:
    // The handle is looked up by name each time and not kept in a member, because a stored handle
    // would still be alive when cleanup removes the connection.
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection); }
    TBaseDataForm* openWindow();
    // Seed rows have keys derived from "table/name", such as "Base_Cust_Rate/未确定", so a test can
    // find one without querying for it.
    static QString key(const QString& name) { return SeedKeys::keyFor(name); }
    // Inserts a row by SQL, past the client, and returns its new key. An open dataset does not
    // show it until it is refreshed.
    QString addRow(const QString& table, const QString& name);

    QTemporaryDir m_dir;
    QString m_connection;
    std::unique_ptr<TDM_ClientForm> m_client;
    QStringList m_status;
    // Numbers the connections and files, so the second run uses basedata2 and basedata2.db and
    // never meets the data of the first.
    int m_round = 0;
};

void TestBaseData::init()
{
    m_connection = QStringLiteral("basedata%1").arg(++m_round);
    {
        // The local handle ends with this block; from here on the connection is reached by name
        // through db().
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", m_connection);
        d.setDatabaseName(m_dir.filePath(m_connection + ".db"));
        QVERIFY(d.open());
        QString error;
        QVERIFY2(basedatafixture::install(d, &error), qPrintable(error));
    }
    kestrel::QueryCatalogue catalogue;
    QString error;
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::MemoOrQuery,
                                        &catalogue, &error),
             qPrintable(error));
    m_client = std::make_unique<TDM_ClientForm>();
    m_client->RunMode = RunModeLocal;
    // The service must be in place before the captions are loaded, since those are read from the
    // database through the client.
    m_client->useDataService(std::make_unique<LocalDataService>(db(), 0, catalogue));
    m_client->LoadFieldCaptions();
    m_client->LoadTableCaptions();
    // The window's rules are under test here; the administrator passes every write rule.
    m_client->SetLoginState(key(QStringLiteral("User_Sale_Man/系统管理员")),
                            QStringLiteral("系统管理员"), QStringLiteral("男"),
                            key(QStringLiteral("User_Department/系统维护部")),
                            key(QStringLiteral("Right_Module/总经理")));
    // Cleared after the login and just before the sink is set, so the list holds only texts of the
    // coming test.
    m_status.clear();
    TT_MDIForm::setStatusSink([this](const QString& text) { m_status << text; });
}

void TestBaseData::cleanup()
{
    // The hooks capture locals of the test by reference, and a failed check leaves the test early,
    // so the hook is dropped here and not at the end of each test.
    TBaseDataForm::editorHook = nullptr;
    // The sink captures this object and writes to m_status; an empty function detaches it before
    // the client goes.
    TT_MDIForm::setStatusSink({});
    // The client's data service was given a handle to the connection, so the client is destroyed
    // before the connection is removed.
    m_client.reset();
    // Passing false fetches the connection without opening it again if it is already closed.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

// Most tests keep the result in a QPointer, which becomes null if closing the window deletes it.
TBaseDataForm* TestBaseData::openWindow()
{
    auto* window = new TBaseDataForm(m_client.get());
    window->show();
    return window;
}

QString TestBaseData::addRow(const QString& table, const QString& name)
{
    // The table must be one that BaseDataRules knows, because the result is used without a null
    // check.
    const BaseDataTable* t = BaseDataRules::find(table);
    const QString id = TDM_ClientForm::NewGuid();
    // An area has three name parts and no single name field, so name becomes the city under a
    // fixed country and province. newAreaTakesCountryAndProvince relies on these two values.
    if (t->isArea()) {
        basedatafixture::exec(db(),
                              "insert into Base_Cust_Area (Base_Cust_Area_ID, "
                              "Base_Cust_Area_Country, Base_Cust_Area_Province, "
                              "Base_Cust_Area_City) values (?, '中国', '广东', ?)",
                              {id, name});
    } else {
        basedatafixture::exec(db(),
                              QStringLiteral("insert into %1 (%2, %3) values (?, ?)")
                                  .arg(t->table, t->keyField, t->nameField),
                              {id, name});
    }
    return id;
}

void TestBaseData::deleteRules_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("row");      // "default" or a new row's name
    QTest::addColumn<QString>("referrer"); // SQL giving the row (?) a user; empty: none
    QTest::addColumn<bool>("answer");      // to the question
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    using O = BaseDataStore::DeleteOutcome;
    // Texts with %1 are completed in deleteRules with the caption of the page, which is known only
    // once the window is open.
    const QString asked = QStringLiteral("确实要删除该%1吗？");
    // The answer is yes, yet the row stays: a protected default row is refused whatever the user
    // would answer.
    QTest::newRow("rate default kept")
        << "Base_Cust_Rate"
        << "default"
        << "" << true << int(O::DefaultRow) << "系统默认选项，不能删除！";
    // Being a default row is not enough to be protected. This table lets its default row be
    // deleted after the usual question.
    QTest::newRow("expense type default deleted") << "Cust_Expenses_Type"
                                                  << "default"
                                                  << "" << true << int(O::Deleted) << asked;
    // The referrer runs after the new row is inserted and receives its key, so here a customer
    // points to the rate and the delete is refused.
    QTest::newRow("rate in use") << "Base_Cust_Rate"
                                 << "重要"
                                 << "insert into Customers (Cust_ID, Cust_Name, "
                                    "Base_Cust_Rate_ID) values ('k1', '蓝海', ?)"
                                 << true << int(O::InUse) << "该资料已经被使用，不能删除！";
    QTest::newRow("rate free") << "Base_Cust_Rate"
                               << "重要"
                               << "" << true << int(O::Deleted) << asked;
    QTest::newRow("rate not confirmed") << "Base_Cust_Rate"
                                        << "重要"
                                        << "" << false << int(O::NotAnswered) << asked;
    QTest::newRow("area in use by company")
        << "Base_Cust_Area"
        << "深圳"
        << "insert into Company_Info (Company_Info_ID, "
           "Base_Cust_Area_ID) values ('c1', ?)"
        << true << int(O::InUse) << "该资料已经被使用，不能删除！";
    QTest::newRow("area default kept")
        << "Base_Cust_Area"
        << "default"
        << "" << true << int(O::DefaultRow) << "系统默认选项，不能删除！";
    QTest::newRow("kind in use by a branch")
        << "Competitor_Kind"
        << "代理"
        << "insert into Competitor_Organ (Competitor_Organ_ID, Competitor_Organ_Name, "
           "Competitor_Kind_ID) values ('o1', '华南分部', ?)"
        << true << int(O::InUse) << "该资料已经被使用，不能删除！";
    // The referrer may also be an update: without a where clause it gives every salesman the new
    // function.
    QTest::newRow("function in use") << "User_Func"
                                     << "经理"
                                     << "update User_Sale_Man set User_Func_ID = ?" << true
                                     << int(O::InUse) << "该资料已经被使用，不能删除！";
    QTest::newRow("contact list in use")
        << "Cust_Bond_Man_SelectCustom1"
        << "熟人"
        << "insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_Bond_Man_SelectCustom1ID) "
           "values ('b1', ?)"
        << true << int(O::InUse) << "该资料已经被使用，不能删除！";
    // The statement puts the key into the customer's name, which is no link to this list, so the
    // delete goes through.
    QTest::newRow("contact record list never searched")
        << "Cust_Keep_Select1"
        << "上门"
        << "insert into Customers (Cust_ID, Cust_Name) "
           "values ('k2', ?)"
        << true << int(O::Deleted) << asked;
}

void TestBaseData::deleteRules()
{
    QFETCH(QString, table);
    QFETCH(QString, row);
    QFETCH(QString, referrer);
    QFETCH(bool, answer);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    const BaseDataTable& t = *BaseDataRules::find(table);
    // Both kinds of row exist before the window opens, so the dataset reads them with its first
    // load and locate can find them.
    const QString id = row == "default" ? key(t.table + "/未确定") : addRow(table, row);
    if (!referrer.isEmpty()) {
        QVERIFY(basedatafixture::exec(db(), referrer, {id}));
    }
    QPointer<TBaseDataForm> window = openWindow();
    window->showTable(table);
    DataSet* ds = window->store().dataSet(t);
    // The delete button works on the current row, so the cursor has to stand on the row under
    // test.
    QVERIFY(ds->locate(t.keyField, id));
    const int before = ds->recordCount();

    DialogRecorder dialogs;
    // Set as the default and not as a queued answer, because some rows of the table never reach
    // the question.
    dialogs.defaultAnswer = answer;
    window->suiButton3Click();
    const QString caption = window->currentCaption();
    // Only the last text is compared. For example, a deleted row ends with the question, a row in
    // use with the refusal.
    QCOMPARE(dialogs.allTexts().last(), message.contains("%1") ? message.arg(caption) : message);
    const auto count = basedatafixture::value(
        db(), QStringLiteral("select count(*) from %1 where %2 = ?").arg(t.table, t.keyField),
        {id});
    // Deleted is the only outcome that may change anything: the row then counts 0 in the database
    // and the dataset is one shorter. Otherwise both stay as they were, and in neither case may a
    // change be left pending.
    const bool deleted = outcome == int(BaseDataStore::DeleteOutcome::Deleted);
    QCOMPARE(count.toInt(), deleted ? 0 : 1);
    QCOMPARE(ds->recordCount(), deleted ? before - 1 : before);
    QVERIFY(!ds->hasChanges());
    QCOMPARE(m_status.last(), TT_MDIForm::recordCountText(ds->recordCount()));
    window->close();
}

void TestBaseData::failedDeleteKeepsTheRow()
{
    const QString id = addRow("Cust_Keep_Select2", "电话");
    // The store is used without a window here, so the test opens the table itself and passes the
    // caption for the question as an argument.
    BaseDataStore store(*m_client);
    const BaseDataTable& t = *BaseDataRules::find("Cust_Keep_Select2");
    store.open(t);
    DataSet* ds = store.dataSet(t);
    QVERIFY(ds->locate(t.keyField, id));
    // The row goes away behind the client's back and a trigger refuses deletes.
    QVERIFY(basedatafixture::exec(db(), "create trigger no_delete before delete on "
                                        "Cust_Keep_Select2 begin select raise(abort, '不许删除'); "
                                        "end"));
    DialogRecorder dialogs;
    // The question has to be answered yes for the delete to reach the trigger, which aborts it.
    // The trigger's own text must show in the error dialog, and the row removed from the dataset
    // must come back with nothing left to save.
    QCOMPARE(store.deleteCurrent(t, "联系记录自定义选项2"), BaseDataStore::DeleteOutcome::Failed);
    QVERIFY(dialogs.texts(DialogKind::Error).join("").contains("不许删除"));
    QVERIFY(ds->locate(t.keyField, id));
    QVERIFY(!ds->hasChanges());
}

void TestBaseData::editOfDefaultRowRefused_data()
{
    QTest::addColumn<QString>("table");
    // Of these tables, deleteRules shows the default row protected from deletion in the rates and
    // areas but not in the expense types. Editing it is refused in all three.
    QTest::newRow("protected rate") << "Base_Cust_Rate";
    QTest::newRow("deletable expense type") << "Cust_Expenses_Type";
    QTest::newRow("area") << "Base_Cust_Area";
}

void TestBaseData::editOfDefaultRowRefused()
{
    QFETCH(QString, table);
    const BaseDataTable& t = *BaseDataRules::find(table);
    QPointer<TBaseDataForm> window = openWindow();
    window->showTable(table);
    QVERIFY(window->store().dataSet(t)->locate(t.keyField, key(table + "/未确定")));
    bool editorOpened = false;
    // The hook runs when a click opens an editor, so the flag tells whether the refusal came
    // before that point.
    TBaseDataForm::editorHook = [&](TT_SetForm*) { editorOpened = true; };
    DialogRecorder dialogs;
    // Argument 1 edits the current row and 0 makes a new one; the cursor stays on the default row
    // for both clicks.
    window->suiButton1Click(1);
    QCOMPARE(dialogs.allTexts(), QStringList{"系统默认选项，不能修改！"});
    QVERIFY(!editorOpened);
    // A new row may always be made.
    window->suiButton1Click(0);
    QVERIFY(editorOpened);
    window->close();
}

void TestBaseData::newNameAndDuplicate()
{
    QPointer<TBaseDataForm> window = openWindow();
    window->showTable("Base_Cust_Type");
    const BaseDataTable& t = window->currentTable();
    DataSet* ds = window->store().dataSet(t);
    const int before = ds->recordCount();
    const QString label = m_client->fieldCaption(t.nameField);
    DialogRecorder dialogs;
    // The hook runs inside suiButton1Click, so the whole entry, with its two refused attempts, is
    // over when the click returns. A failed check in the hook leaves only the hook, not the test.
    TBaseDataForm::editorHook = [&](TT_SetForm* editor) {
        auto* form = qobject_cast<TSet_BaseDataForm*>(editor);
        QVERIFY(form);
        form->show();
        QCOMPARE(form->windowTitle(), "新增" + window->currentCaption());
        // Blanks do not count as a name: three of them bring the request for a name, and the
        // editor stays open.
        form->nameEdit()->setText("   ");
        form->Confirm();
        QCOMPARE(dialogs.allTexts().last(), "请输入" + label);
        QVERIFY(form->isVisible());
        // The name is trimmed before it is compared, so " 未确定 " meets the seeded 未确定 and the
        // message quotes it without the blanks.
        form->nameEdit()->setText(" 未确定 ");
        form->Confirm();
        QCOMPARE(dialogs.allTexts().last(), label + "\"未确定\"已经存在！,请检查后重新输入！");
        // The surrounding blanks must not be saved either, since the query below looks for exactly
        // 代理商.
        form->nameEdit()->setText(" 代理商 ");
        form->memoEdit()->setPlainText("渠道客户");
        form->Confirm();
        QVERIFY(form->Saved);
    };
    window->suiButton1Click(0);
    // Of the three attempts only the last adds a row, so the count rises by exactly one.
    QCOMPARE(ds->recordCount(), before + 1);
    QCOMPARE(basedatafixture::value(db(), "select Base_Cust_Type_Memo from Base_Cust_Type where "
                                          "Base_Cust_Type_Name = '代理商'")
                 .toString(),
             QStringLiteral("渠道客户"));
    // Editing the row keeps its own name acceptable; cancelling leaves nothing pending.
    QVERIFY(ds->locate(t.nameField, QStringLiteral("代理商")));
    TBaseDataForm::editorHook = [&](TT_SetForm* editor) {
        auto* form = static_cast<TSet_BaseDataForm*>(editor);
        form->show();
        QCOMPARE(form->nameEdit()->text(), QStringLiteral("代理商"));
        // The memo is changed and the editor rejected, so the dataset must show the saved memo
        // again, with no edit left open for a later save.
        form->memoEdit()->setPlainText("改过");
        form->reject();
    };
    window->suiButton1Click(1);
    QVERIFY(!ds->hasChanges());
    QCOMPARE(ds->text(t.memoField), QStringLiteral("渠道客户"));
    window->close();
}

void TestBaseData::newAreaTakesCountryAndProvince()
{
    addRow("Base_Cust_Area", "深圳");
    QPointer<TBaseDataForm> window = openWindow();
    window->showTable("Base_Cust_Area");
    const BaseDataTable& t = window->currentTable();
    DataSet* ds = window->store().dataSet(t);
    // A new area takes its country and province from the current row, so the cursor must be on 深圳
    // for the editor to start with 中国 and 广东.
    QVERIFY(ds->locate(u"Base_Cust_Area_City", QStringLiteral("深圳")));
    DialogRecorder dialogs;
    auto enter = [&](const QString& city, bool accepted) {
        // city and accepted are captured by value because the hook stays installed after enter has
        // returned, when its parameters no longer exist.
        TBaseDataForm::editorHook = [&, city, accepted](TT_SetForm* editor) {
            auto* form = qobject_cast<TSet_AreaForm*>(editor);
            QVERIFY(form);
            form->show();
            QCOMPARE(form->countryEdit()->text(), QStringLiteral("中国"));
            QCOMPARE(form->provinceEdit()->text(), QStringLiteral("广东"));
            form->cityEdit()->setText(city);
            form->Confirm();
            QCOMPARE(form->Saved, accepted);
            if (!accepted) {
                QCOMPARE(dialogs.allTexts().last(),
                         QStringLiteral("该地区资料已经存在,请检查后重新输入！"));
                // A refused editor stays open, so it is rejected to end the entry and drop the
                // unsaved row.
                form->reject();
            }
        };
        window->suiButton1Click(0);
    };
    enter(QStringLiteral("广州"), true);
    // The city repeats the row added at the start with the same country and province, so the whole
    // area is a duplicate.
    enter(QStringLiteral("深圳"), false);
    // Two rows are expected for the province: 深圳 from addRow and the accepted 广州. The refused
    // second 深圳 must not be among them.
    QCOMPARE(basedatafixture::value(db(), "select count(*) from Base_Cust_Area where "
                                          "Base_Cust_Area_Province = '广东'")
                 .toInt(),
             2);
    QVERIFY(!ds->hasChanges());

    // An empty country is asked for first.
    TBaseDataForm::editorHook = [&](TT_SetForm* editor) {
        auto* form = static_cast<TSet_AreaForm*>(editor);
        form->show();
        form->countryEdit()->clear();
        form->Confirm();
        QCOMPARE(dialogs.allTexts().last(), QStringLiteral("请输入\"国家名称\""));
        form->reject();
    };
    window->suiButton1Click(0);
    window->close();
}

void TestBaseData::pagesCaptionedAndRefreshed()
{
    QVERIFY(basedatafixture::exec(db(), "update DB_Info set DB_Info_TableCurCaption = '客户级别' "
                                        "where DB_Info_TableName = 'Base_Cust_Rate'"));
    // The captions are read again before the window opens, so that the page list is built with the
    // changed one.
    m_client->LoadTableCaptions();
    QPointer<TBaseDataForm> window = openWindow();
    QCOMPARE(window->pageList()->count(), 58);
    QCOMPARE(window->pageList()->itemText(0), QStringLiteral("客户级别"));
    QCOMPARE(window->currentTable().table, QStringLiteral("Base_Cust_Rate"));
    // The find dialog must follow the visible page: it searches the current grid by that table's
    // name field. This is checked again after the page changes.
    QCOMPARE(window->FindDialog->Grid.data(), window->CurrentGrid);
    QCOMPARE(window->FindDialog->FieldName, QStringLiteral("Base_Cust_Rate_Name"));
    QCOMPARE(window->CurrentGrid->columnTitle(0), m_client->fieldCaption("Base_Cust_Rate_Name"));

    // A filter left on the previous page goes when another page is chosen.
    DataSet* rates = window->CurrentGrid->dataSet();
    // The filter hides every record, so leaving it on would make the page look empty on the next
    // visit.
    rates->setRecordFilter([](const kestrel::RecordRef&) { return false; });
    window->pageList()->setCurrentIndex(3);
    QVERIFY(!rates->hasRecordFilter());
    QCOMPARE(window->FindDialog->Grid.data(), window->CurrentGrid);

    // The row goes into the table of the page just chosen, which is why the grid gains exactly one
    // row, and only after RefreshData.
    addRow("Base_Cust_Habit", "按时付款");
    const int before = window->CurrentGrid->dataSet()->recordCount();
    window->RefreshData();
    QCOMPARE(window->CurrentGrid->dataSet()->recordCount(), before + 1);
    QCOMPARE(m_status.last(), QStringLiteral("刷新完毕"));
    QVERIFY(m_status.contains(QStringLiteral("正在刷新...")));
    window->close();
}

void TestBaseData::customCaptionSavedAndRestored()
{
    QPointer<TBaseData_CustomForm> window = new TBaseData_CustomForm(m_client.get());
    window->show();
    QCOMPARE(window->pages()->count(), 11);
    DataSet* custom1 = window->store().dataSet(*CustomSettings::find("Custom1"));
    // The tab must have been filled when the window opened, because the row edited further down is
    // its first one.
    QVERIFY(custom1->recordCount() > 20);
    QCOMPARE(custom1->text(u"DB_Info_FieldName"), QStringLiteral("Cust_Name"));
    // The default caption is shown, never edited in place; the current one is.
    TLQDBGrid* grid = window->grid(0);
    QStyleOptionViewItem option;
    // Asks the grid's delegate for an editor in row 0 of the field's column. No editor means the
    // column cannot be changed in place; one that is created is deleted at once.
    const auto editorAt = [&](const QString& field) {
        const QModelIndex index = grid->model()->index(0, custom1->indexOf(field));
        std::unique_ptr<QWidget> editor(
            grid->itemDelegate()->createEditor(grid->viewport(), option, index));
        return editor != nullptr;
    };
    QVERIFY(!editorAt("DB_Info_DefaultCaption"));
    QVERIFY(editorAt("DB_Info_CurrentCaption"));
    custom1->edit();
    custom1->setValue(u"DB_Info_CurrentCaption", QStringLiteral("单位名称"));
    // Posting only ends the edit in the dataset. The caption reaches the database with
    // suiButton2Click, after which no change may be pending.
    custom1->post();
    window->suiButton2Click();
    QVERIFY(!custom1->hasChanges());
    const QString sql = "select DB_Info_CurrentCaption from DB_Info where DB_Info_FieldName = "
                        "'Cust_Name'";
    QCOMPARE(basedatafixture::value(db(), sql).toString(), QStringLiteral("单位名称"));

    // A table caption is saved by table name, so every row of that table carries it.
    window->pages()->setCurrentIndex(8);
    QCOMPARE(m_status.last(), TT_MDIForm::recordCountText(
                                  window->store().dataSet(window->currentTab())->recordCount()));
    DataSet* custom9 = window->store().dataSet(window->currentTab());
    QVERIFY(custom9->locate(u"DB_Info_TableName", QStringLiteral("Base_Cust_Rate")));
    custom9->edit();
    custom9->setValue(u"DB_Info_TableCurCaption", QStringLiteral("客户级别"));
    custom9->post();
    window->suiButton2Click();
    // Only one row was edited, but the table name occurs in a row for each of its fields. A count
    // of 0 rows with another caption shows that the save reached all of them.
    QCOMPARE(basedatafixture::value(db(),
                                    "select count(*) from DB_Info where DB_Info_TableName = "
                                    "'Base_Cust_Rate' and DB_Info_TableCurCaption <> '客户级别'")
                 .toInt(),
             0);

    // Restoring the first tab asks, then saves the defaults at once.
    window->pages()->setCurrentIndex(0);
    DialogRecorder dialogs;
    // The queued "no" serves the first click, which must leave the saved caption alone. The second
    // click falls back to the recorder's default, which has to be yes for the restore to run.
    dialogs.answers = {false};
    window->suiButton1Click();
    QCOMPARE(basedatafixture::value(db(), sql).toString(), QStringLiteral("单位名称"));
    window->suiButton1Click();
    QCOMPARE(dialogs.allTexts(),
             QStringList(2, QStringLiteral("确实要恢复默认值吗？当前设置将失效！")));
    QCOMPARE(basedatafixture::value(db(), sql).toString(), QStringLiteral("客户名称"));

    // The refresh rebuilds the captions the other windows read.
    window->RefreshData();
    // The caption saved on the ninth tab is still there, so restoring the first tab did not reset
    // the others.
    QCOMPARE(CustomCaptions::caption(m_client->CustomTableName(), "Base_Cust_Rate"),
             QStringLiteral("客户级别"));
    QCOMPARE(m_status.last(), QStringLiteral("刷新完毕"));
    window->close();
}

void TestBaseData::closingAsksToSaveChangedTab()
{
    auto* window = new TBaseData_CustomForm(m_client.get());
    window->show();
    // Only a later tab changed (the goods tab holds no rows before the goods tables exist).
    const CustomSettingsTab& goods = *CustomSettings::find("pmx_Base_OrderPrefix");
    // The dataset belongs to the client's module and not to the window, so it can still be used
    // after the window has closed.
    DataSet* ds = window->store().dataSet(goods);
    QVERIFY(ds->locate(u"Base_OrderPrefixName", QStringLiteral("Cust_Contract")));
    // Inserting is switched off while the window is open and must be allowed again after it
    // closes, because the dataset lives on.
    QVERIFY(!ds->insertAllowed());
    ds->edit();
    ds->setValue(u"Base_OrderPrefixCurrentText", QStringLiteral("HT-"));
    ds->post();
    // No answer is queued, so the recorder's default has to be yes for the close to save the new
    // prefix.
    DialogRecorder dialogs;
    window->suiButton3Click();
    QCOMPARE(dialogs.allTexts(), QStringList{"设置已经改变，是否保存？"});
    QCOMPARE(basedatafixture::value(db(), "select Base_OrderPrefixCurrentText from "
                                          "Base_OrderPrefix where Base_OrderPrefixName = "
                                          "'Cust_Contract'")
                 .toString(),
             QStringLiteral("HT-"));
    QVERIFY(ds->insertAllowed());
    // The rows stay in the module for the next opening; nothing more to ask.
    auto* again = new TBaseData_CustomForm(m_client.get());
    // The second window must find the rows already loaded and unchanged, so the number of dialogs
    // stays at 1 after it closes.
    again->show();
    QCOMPARE(again->store().dataSet(goods)->recordCount(), ds->recordCount());
    again->close();
    QCOMPARE(dialogs.allTexts().size(), 1);
}

void TestBaseData::prefixTabEditsOnlyPrefixAndLength()
{
    auto* window = new TBaseData_CustomForm(m_client.get());
    window->show();
    const CustomSettingsTab& prefixes = *CustomSettings::find("pmx_Base_OrderPrefix");
    int tab = 0;
    // The page is found by its dataset name, so a change in the order of the tabs does not break
    // the test. The loop ends only because find took the entry from the same settings.
    while (CustomSettings::tabs().at(tab).dataSet != prefixes.dataSet)
        ++tab;
    window->pages()->setCurrentIndex(tab);
    TLQDBGrid* grid = window->grid(tab);
    DataSet* ds = window->store().dataSet(prefixes);
    QVERIFY(ds->recordCount() >= 4);
    QStyleOptionViewItem option;
    // Works like the check in customCaptionSavedAndRestored: a field counts as editable when the
    // delegate creates an editor for its cell in the first row.
    const auto editable = [&](const QString& field) {
        const QModelIndex index = grid->model()->index(0, ds->indexOf(field));
        std::unique_ptr<QWidget> editor(
            grid->itemDelegate()->createEditor(grid->viewport(), option, index));
        return editor != nullptr;
    };
    QVERIFY(!editable("Base_OrderPrefixCaption"));     // 单据类型
    QVERIFY(!editable("Base_OrderPrefixDefaultText")); // 默认前缀
    QVERIFY(editable("Base_OrderPrefixCurrentText"));
    QVERIFY(editable("Base_OrderPrefixLength"));
    window->close();
}

KESTREL_CLIENT_TEST_MAIN(TestBaseData)
#include "tst_BaseData.moc"
