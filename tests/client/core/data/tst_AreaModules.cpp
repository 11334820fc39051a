// The area modules: a class an area registers is what the central data module creates and
// finds under its name; a name no area claims still gets the plain module, in the same
// order as ever.
#include "AreaModuleRegistry.h"
#include "ClientTestMain.h"
#include "DM_Client.h"
#include "DM_Tools.h"
#include "DM_User.h"
#include "DataService.h"

#include <DataSet.h>

#include <memory>

using namespace kestrel;

namespace {

// Answers nothing: the modules are made without any query.
class SilentDataService : public DataService
{
public:
    bool isLocal() const override { return true; }
    void openNamedQuery(DataSet&, const NamedQueryRequest&) override {}
    void reopenDataSet(DataSet&) override {}
    void applyDeltas(const QString&, const QString&,
                     const QList<std::optional<DataDelta>>&) override
    {
    }
    int isExist(const QString&, const QString&, const QString&, const QString&,
                const QVariantList&) override
    {
        return 0;
    }
    QString getLikeName(const QString&, const QString&, const QString&) override { return {}; }
    QDateTime getDateTime() override { return QDateTime::currentDateTime(); }
    QString getParam() override { return {}; }
    void login(const QString&, const QString&, const QString&, const QString&) override {}
    void sendMsg(const QString&) override {}
};

} // namespace

// An area's own module, as the customer area would register it.
class FakeCustomerModule : public TDM_UserForm
{
    Q_OBJECT

public:
    FakeCustomerModule(TDM_ClientForm& client, QObject* parent)
        : TDM_UserForm(QStringLiteral("SomeOtherName"), parent), client(&client)
    {
    }
    TDM_ClientForm* client;
};

// The communication desk's module builds on the core's tools module.
class FakeDeskModule : public TDM_ToolsForm
{
    Q_OBJECT

public:
    FakeDeskModule(TDM_ClientForm& client, QObject* parent) : TDM_ToolsForm(client, parent) {}
};

class TestAreaModules : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TDM_ClientForm> makeClient()
    {
        auto client = std::make_unique<TDM_ClientForm>();
        client->useDataService(std::make_unique<SilentDataService>());
        return client;
    }

private slots:
    void cleanup() { AreaModuleRegistry::clear(); }

    void registeredClassIsCreatedAndFoundByName()
    {
        AreaModuleRegistry::registerModule<FakeCustomerModule>(QStringLiteral("DM_CustManageForm"));
        AreaModuleRegistry::registerModule<FakeDeskModule>(QStringLiteral("DM_ToolsForm"));
        const auto client = makeClient();

        auto* customers =
            client->findAreaModule<FakeCustomerModule>(QStringLiteral("DM_CustManageForm"));
        QVERIFY(customers);
        QCOMPARE(customers->client, client.get());
        QCOMPARE(customers->parent(), client.get());
        QVERIFY(client->findAreaModule<FakeDeskModule>(QStringLiteral("DM_ToolsForm")));
        // The core still reaches the desk's module as its tools module.
        QVERIFY(client->findAreaModule<TDM_ToolsForm>(QStringLiteral("DM_ToolsForm")));
        // Another area's class is not mistaken for it.
        QVERIFY(!client->findAreaModule<FakeCustomerModule>(QStringLiteral("DM_GoodsForm")));
    }

    void unregisteredNamesKeepThePlainModulesInTheirOrder()
    {
        AreaModuleRegistry::registerModule<FakeCustomerModule>(QStringLiteral("DM_CustManageForm"));
        const auto client = makeClient();

        QStringList names;
        for (const TDM_UserForm* module : client->areaModules()) {
            names << module->objectName();
        }
        QCOMPARE(names, TDM_ClientForm::areaModuleNames());
        QCOMPARE(names, (QStringList{"DM_AnalyseForm", "DM_BaseDataForm", "DM_CustManageForm",
                                     "DM_GoodsForm", "DM_MyOfficeForm", "DM_ToolsForm"}));
        const TDM_UserForm* goods = client->module(QStringLiteral("DM_GoodsForm"));
        QVERIFY(goods);
        QCOMPARE(goods->metaObject(), &TDM_UserForm::staticMetaObject);
        QVERIFY(client->findAreaModule<TDM_ToolsForm>(QStringLiteral("DM_ToolsForm")));
    }

    void factoryWithoutModuleFallsBackToThePlainOne()
    {
        AreaModuleRegistry::registerModule(QStringLiteral("DM_GoodsForm"),
                                           [](TDM_ClientForm&, QObject*) { return nullptr; });
        const auto client = makeClient();
        const TDM_UserForm* goods = client->module(QStringLiteral("DM_GoodsForm"));
        QVERIFY(goods);
        QCOMPARE(goods->metaObject(), &TDM_UserForm::staticMetaObject);
    }
};

KESTREL_CLIENT_TEST_MAIN(TestAreaModules)
#include "tst_AreaModules.moc"
