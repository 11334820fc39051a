// The main window's start-up steps run by stage, not by the order in which the areas
// happened to register them: the office notices come before the tools data.
#include "ClientTestMain.h"
#include "DM_Client.h"
#include "WindowRegistry.h"

using Stage = WindowRegistry::StartupStage;

// Each row registers labelled steps, runs whatever startupSteps() returns and compares the order
// of the labels with the expected one.
class TestStartupSteps : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each row. The registry outlives the row, so without this the next one would also
    // run old steps, whose lambdas refer to a list that is gone.
    void cleanup() { WindowRegistry::clear(); }

    void stepsRunInStageOrder_data()
    {
        QTest::addColumn<QList<int>>("stages"); // registration order, Stage values
        QTest::addColumn<QStringList>("expected");
        const int office = int(Stage::OfficeNotices);
        const int tools = int(Stage::ToolsData);
        QTest::newRow("tools registered first")
            << QList<int>{tools, office} << QStringList{"1:office", "0:tools"};
        QTest::newRow("already in order")
            << QList<int>{office, tools} << QStringList{"0:office", "1:tools"};
        // Registered as 0 tools, 1 office, 2 tools, 3 office. Office goes first with 1 then 3,
        // followed by tools with 0 then 2, so sorting by stage must be stable.
        QTest::newRow("one stage keeps registration order")
            << QList<int>{tools, office, tools, office}
            << QStringList{"1:office", "3:office", "0:tools", "2:tools"};
    }
    void stepsRunInStageOrder()
    {
        QFETCH(QList<int>, stages);
        QFETCH(QStringList, expected);
        QStringList ran;
        for (int i = 0; i < stages.size(); ++i) {
            const auto stage = Stage(stages[i]);
            // The number is the place in the registration order, which tells two steps of one
            // stage apart.
            const QString label =
                QString::number(i) + (stage == Stage::OfficeNotices ? QStringLiteral(":office")
                                                                    : QStringLiteral(":tools"));
            // The list is captured by reference, as the steps run before this function returns;
            // the label is copied because it ends with each pass of the loop.
            WindowRegistry::registerStartupStep(stage,
                                                [&ran, label](TDM_ClientForm&) { ran << label; });
        }
        TDM_ClientForm client;
        for (const WindowRegistry::StartupStep& step : WindowRegistry::startupSteps()) {
            step(client);
        }
        QCOMPARE(ran, expected);
    }
};

KESTREL_CLIENT_TEST_MAIN(TestStartupSteps)
#include "tst_StartupSteps.moc"
