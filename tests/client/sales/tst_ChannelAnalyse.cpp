// The sales-channel analysis on a local file: the window opened directly (its navigation
// entry stays disabled), each page over the channel fixture.
#include "ChannelAnalyseChecks.h"
#include "ChannelFixture.h"
#include "ClientTestMain.h"
#include "RightsFixture.h"

#include <AreaModuleRegistry.h>
#include <DM_Analyse.h>
#include <DM_Client.h>

#include <QSqlError>
#include <QSqlQuery>

// Runs the shared channel checks against a real window on a local client's database. init() gives
// each test a new client, loads the fixture rows and shows the window; cleanup() takes both down,
// so no test sees another's rows. The page tests only hand the window to channelchecks, so their
// expectations live in one place. The last test looks at the window before an analysis has been
// started.
class TestChannelAnalyse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void classification();
    void trend();
    void followUp();
    void sales();
    void windowOpensOnTheClassificationPage();

private:
    std::unique_ptr<rightsfixture::LocalClient> m_local;
    // Declared after m_local, so it is also destroyed first: the window works on the form that the
    // local client owns.
    std::unique_ptr<TChannelAnalyseForm> m_window;
};

void TestChannelAnalyse::initTestCase()
{
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
}

void TestChannelAnalyse::init()
{
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    m_local->form->DbKind = 0;
    // The fixture rows are written for the logged-in user and right group, so the client has to
    // exist before the statements can be built.
    for (const QString& sql : channelfixture::statements(m_local->form->CurrentRightGroupID,
                                                         m_local->form->CurrentUserID)) {
        QSqlQuery q(m_local->db());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + "\n" + sql));
    }
    // The login read the users before the fixture added its own.
    m_local->form->baseData()->addDataSet(QStringLiteral("pmx_User_Sale_Man"))->close();
    m_local->form->LoadFieldCaptions();
    m_local->form->LoadTableCaptions();
    m_window = std::make_unique<TChannelAnalyseForm>(m_local->form.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestChannelAnalyse::cleanup()
{
    // The window holds a plain pointer to the client's form; resetting m_local first would leave
    // that pointer dangling.
    m_window.reset();
    m_local.reset();
}

void TestChannelAnalyse::classification()
{
    channelchecks::classification(*m_window);
}

void TestChannelAnalyse::trend()
{
    channelchecks::trend(*m_window);
}

void TestChannelAnalyse::followUp()
{
    channelchecks::followUp(*m_window);
}

void TestChannelAnalyse::sales()
{
    channelchecks::sales(*m_window);
}

void TestChannelAnalyse::windowOpensOnTheClassificationPage()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("渠道分析"));
    QCOMPARE(m_window->currentPage(), int(TChannelAnalyseForm::kClassPage));
    QCOMPARE(m_window->dateField(), QStringLiteral("Channel_RegTime"));
    // The same number of entries as ChannelRules::classItems().
    QCOMPARE(m_window->ClassList->count(), 13);
    // Nothing runs before "开始分析"; the follow-up lists start at "[全部]".
    QVERIFY(!m_window->page(TChannelAnalyseForm::kClassPage).result->isActive());
    QCOMPARE(m_window->ContactWay->currentText(), QStringLiteral("[全部]"));
    // Position 0 belongs to "[全部]" and findText() gives -1 for a missing text, so a fixture entry
    // has to come out above 0.
    QVERIFY(m_window->ContactWay->findText(QStringLiteral("电话")) > 0);
    QVERIFY(m_window->FollowUpPerson->findText(QStringLiteral("O'Li")) > 0);
}

KESTREL_CLIENT_TEST_MAIN(TestChannelAnalyse)
#include "tst_ChannelAnalyse.moc"
