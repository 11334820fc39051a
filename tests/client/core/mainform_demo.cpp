// Renders the main window to PNG files for looking at it (run under Xvfb); not a test.
// Usage: kestrel_mainform_demo <folder with UserData.dll and ClientCtrl.dll> <output folder>
#include "ClientDialogs.h"
#include "CoreWindows.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "KestrelApplication.h"
#include "LQDBGrid.h"
#include "Main.h"
#include "SideBar.h"
#include "T_MDI.h"
#include "WindowRegistry.h"

#include <DataSet.h>

#include <QDir>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// A list window of the demo only, to see a child window in the frame.
class SampleListWindow : public TT_MDIForm
{
public:
    // The client stays unnamed because the window shows five records of its own.
    SampleListWindow(TDM_ClientForm*, QWidget* parent = nullptr) : TT_MDIForm(parent)
    {
        setWindowTitle(QStringLiteral("基础数据"));
        auto* column = new QVBoxLayout(this);
        auto* grid = new TLQDBGrid(this);
        column->addWidget(grid);
        m_data.setFields({kestrel::DataField("Base_Name", kestrel::FieldKind::Text, 20),
                          kestrel::DataField("Base_Memo", kestrel::FieldKind::Text, 40)});
        m_data.open();
        for (const char* name : {"未确定", "北京", "上海", "广州", "深圳"}) {
            m_data.appendRecord({QString::fromUtf8(name), QStringLiteral("示例")});
        }
        m_data.mergeChangeLog();
        grid->setDataSet(&m_data);
        resize(520, 300);
    }
    void ShowStatus() override { ShowRecordCount(m_data.recordCount()); }

private:
    kestrel::DataSet m_data;
};

// Brings up a client as if userName had logged in, without a login window: the account is found by
// name and its fields go to SetLoginState. Returns null if the folder cannot be opened or has no
// such user, which render turns into false.
std::unique_ptr<TDM_ClientForm> startAs(const QString& dir, const QString& userName, int width)
{
    auto client = std::make_unique<TDM_ClientForm>();
    if (!client->DataModuleCreate(dir)) {
        return nullptr;
    }
    kestrel::DataSet* users = client->baseData()->addDataSet("pmx_Right_UserRight");
    if (!users->locate(u"User_Sale_Man_Name", userName)) {
        return nullptr;
    }
    // locate has moved the cursor to the found account, so the text calls read that record.
    client->SetLoginState(users->text(u"User_Sale_Man_ID"), userName, "男",
                          users->text(u"User_Department_ID"), users->text(u"Right_Module_ID"));
    // A successful login leaves Tag at 1; here no login window has run, so it is set by hand.
    client->Tag = 1;
    // Set before render builds the main window, so the window is created with the picture's width
    // rather than that of the real screen.
    client->ScreenWidth = width;
    return client;
}

// Makes one picture from a fresh client and main window. The ending of name also selects an extra
// step: _child opens window 24, _settings clicks a side bar panel, and other names show the window
// as it opens.
bool render(const QString& dir, const QDir& out, int width, int height, const QString& name)
{
    auto client = startAs(dir, QStringLiteral("系统管理员"), width);
    if (!client) {
        return false;
    }
    TMainForm main(std::move(client));
    main.show();
    // Leaves any maximized state first, so that the geometry set next decides the size of the
    // picture.
    main.setWindowState(Qt::WindowNoState);
    main.setGeometry(0, 0, width, height);
    // Handling events can post new ones, so one pass may not be enough for the window to settle.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    if (name.endsWith(u"_child")) {
        main.SpeedButton31Click(24);
        QCoreApplication::processEvents();
    }
    if (name.endsWith(u"_settings")) {
        main.visibleSideBar()->suiPanel1Click(4);
        QCoreApplication::processEvents();
    }
    main.grab().save(out.filePath(name + QStringLiteral(".png")));
    main.close();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: kestrel_mainform_demo <data folder> <output folder>\n", stderr);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    RegisterCoreWindows();
    // Has to be registered before render runs: 24 is the number SpeedButton31Click is given for
    // the _child picture.
    WindowRegistry::registerWindow<SampleListWindow>(24);
    // The closing question answers itself.
    ClientDialogs::setPresenter([](DialogKind, const QString&) { return true; });
    // The first failing picture stops the chain and gives exit code 1; missing arguments give 2.
    const bool ok = render(dir, out, 1280, 800, QStringLiteral("main_full")) &&
                    render(dir, out, 800, 600, QStringLiteral("main_compact")) &&
                    render(dir, out, 800, 600, QStringLiteral("main_compact_settings")) &&
                    render(dir, out, 1280, 800, QStringLiteral("main_full_child"));
    return ok ? 0 : 1;
}
