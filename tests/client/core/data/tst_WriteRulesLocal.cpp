// The write rules and conditional writes through the local run mode's update, on a SQLite
// UserData.dll with the installed schema: the same cases as the server's, the same answers.
#include "ClientTestMain.h"
#include "DM_Client.h"
#include "DialogRecorder.h"
#include "LocalDataService.h"
#include "WriteRuleCases.h"

#include <ClientError.h>
#include <DataOperations.h>
#include <DataSet.h>
#include <SchemaInstaller.h>

#include <QTemporaryDir>

using namespace kestrel;

class TestWriteRulesLocal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // The cases come from the shared writerules code, which also supplies the columns that rules()
    // fetches by name.
    void rules_data() { writerules::addCases(); }
    void rules();
    void refusedSaveKeepsTheChangeLog();

private:
    // Looks the connection up by name on each call, so the class holds no QSqlDatabase member that
    // would still be in use when the connection is removed.
    QSqlDatabase db() { return QSqlDatabase::database(QStringLiteral("local")); }
    void loginAs(const QString& who);

    QTemporaryDir m_dir;
    std::unique_ptr<TDM_ClientForm> m_form;
    // Not owned: the service is moved into the form, and this pointer is good just as long as the
    // form keeps it.
    LocalDataService* m_service = nullptr;
};

// The order matters: the connection is opened, the schema installed, the rows seeded, and then the
// service is built on that connection. A failed step ends the method, and Qt Test then skips the
// test functions.
void TestWriteRulesLocal::initTestCase()
{
    QSqlDatabase local =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("local"));
    local.setDatabaseName(m_dir.filePath(QStringLiteral("UserData.dll")));
    QVERIFY(local.open());
    QString error;
    QVERIFY2(SchemaInstaller().install(local, &error), qPrintable(error));
    QVERIFY(writerules::seed(local));
    auto service = std::make_unique<LocalDataService>(local, int(DbKindFile), QueryCatalogue());
    // Taken before the move below, after which the unique_ptr is empty.
    m_service = service.get();
    m_form = std::make_unique<TDM_ClientForm>();
    m_form->RunMode = RunModeLocal;
    m_form->useDataService(std::move(service));
}

// The form goes first because its service was given the connection, and Qt warns when a connection
// is removed while still in use. Passing false fetches the connection without opening it again,
// and that temporary handle is gone before removeDatabase runs.
void TestWriteRulesLocal::cleanupTestCase()
{
    m_form.reset();
    QSqlDatabase::database(QStringLiteral("local"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("local"));
}

void TestWriteRulesLocal::loginAs(const QString& who)
{
    const writerules::User u = writerules::user(who);
    m_form->SetLoginState(u.id, u.name, QStringLiteral("男"), QString(), QString());
}

// Runs one case as the given user. The stored row is compared before and after, so an accepted
// write that changes nothing fails just like a refused write that leaves a trace.
void TestWriteRulesLocal::rules()
{
    QFETCH(QString, who);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, original);
    QFETCH(QStringList, values);
    QFETCH(bool, accepted);
    loginAs(who);
    const QString before = writerules::snapshot(db(), table, key);
    QString fault;
    try {
        // Calls the service directly, not through the form, so a refusal arrives here as a
        // ClientError and not as a dialog.
        m_service->applyDeltas(table, key,
                               {writerules::delta({table, key, fields, original, values})});
    } catch (const ClientError& e) {
        fault = e.message();
    }
    QVERIFY2(fault.isEmpty() == accepted, qPrintable(fault));
    if (accepted) {
        QVERIFY(writerules::snapshot(db(), table, key) != before);
    } else {
        QCOMPARE(writerules::snapshot(db(), table, key), before);
        // A refusal must either name the table, for a broken rule, or be exactly the conflict
        // text, for a row changed meanwhile.
        QVERIFY2(fault.contains(table) || fault == DataOperations::conflictText(),
                 qPrintable(fault));
    }
}

// Two windows hold the same customer; the first saves its rename; the second's save is
// refused with the text, nothing of it is stored and its edits stay in its change log.
void TestWriteRulesLocal::refusedSaveKeepsTheChangeLog()
{
    loginAs(QStringLiteral("ls"));
    DataSet first;
    DataSet second;
    // Both sets start with the same values, as if each window had loaded the row before either one
    // saved.
    for (DataSet* set : {&first, &second}) {
        set->setFields({DataField(QStringLiteral("Cust_ID"), FieldKind::Text, 50),
                        DataField(QStringLiteral("Cust_Name"), FieldKind::Text, 200),
                        DataField(QStringLiteral("Cust_Phone"), FieldKind::Text, 500),
                        DataField(QStringLiteral("User_Sale_Man_ID"), FieldKind::Text, 50)});
        set->open();
        // Logging is off while the record is added, so it counts as loaded data and not as an
        // insert to be saved.
        set->setLogChanges(false);
        set->appendRecord({QStringLiteral("c-two"), QStringLiteral("辛公司"), QVariant(),
                           QStringLiteral("u-ls")});
        set->setLogChanges(true);
    }
    // Puts the matching row straight into the database, past the rules. The phone is not given and
    // stays null, as in the data sets.
    QSqlQuery(db()).exec("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
                         "('c-two', '辛公司', 'u-ls')");
    first.edit();
    first.setValue(u"Cust_Name", QStringLiteral("辛公司一"));
    first.post();
    // From here the database holds 辛公司一 while the second set still has 辛公司 as its original name.
    // That difference is the conflict.
    QVERIFY(m_form->ApplyUpdates(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {&first}));

    second.edit();
    second.setValue(u"Cust_Name", QStringLiteral("辛公司二"));
    // The phone is changed along with the name so that a partly stored save would show: the column
    // must still be null afterwards.
    second.setValue(u"Cust_Phone", QStringLiteral("020-1"));
    second.post();
    // Created before the save so that the refusal's dialog is recorded.
    DialogRecorder dialogs;
    QVERIFY(
        !m_form->ApplyUpdates(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {&second}));
    QCOMPARE(dialogs.allTexts(), QStringList{QStringLiteral("记录已被其他用户修改，请刷新后重试")});
    QVERIFY(second.hasChanges());
    QCOMPARE(second.text(u"Cust_Name"), QStringLiteral("辛公司二"));
    QSqlQuery q(db());
    QVERIFY(q.exec("select Cust_Name, Cust_Phone from Customers where Cust_ID = 'c-two'") &&
            q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("辛公司一"));
    QVERIFY(q.value(1).isNull());

    // A change of another field of the same row is no conflict.
    second.cancelUpdates();
    // After the undo the second set's name is still the outdated 辛公司, yet this save passes because
    // only the phone was changed.
    second.edit();
    second.setValue(u"Cust_Phone", QStringLiteral("020-2"));
    second.post();
    QVERIFY(
        m_form->ApplyUpdates(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {&second}));
}

KESTREL_CLIENT_TEST_MAIN(TestWriteRulesLocal)
#include "tst_WriteRulesLocal.moc"
