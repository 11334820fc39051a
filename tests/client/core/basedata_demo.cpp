// Renders the base-data window, its two editors and the custom-settings window to PNG
// files for looking at them, on a fresh local database. Usage: kestrel_basedata_demo <folder>
#include "BaseData.h"
#include "BaseDataFixture.h"
#include "BaseData_Custom.h"
#include "DM_Client.h"
#include "DemoShots.h"
#include "KestrelApplication.h"
#include "LQDBGrid.h"
#include "LocalDataService.h"
#include "Set_Area.h"
#include "Set_BaseData.h"

#include <DataSet.h>

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUuid>

using demo::save;

namespace {

// Puts three rates and three areas into the database so that the windows have rows to show. Each
// row gets a fresh GUID without braces as its key, and the values are bound to the placeholders in
// column order. main() calls this only after install() has succeeded on the open database.
void seed(QSqlDatabase db)
{
    const QStringList rates{"重要客户", "一般客户", "潜在客户"};
    for (const QString& r : rates) {
        basedatafixture::exec(db,
                              "insert into Base_Cust_Rate (Base_Cust_Rate_ID, "
                              "Base_Cust_Rate_Name, Base_Cust_Rate_Memo) values (?, ?, ?)",
                              {QUuid::createUuid().toString(QUuid::WithoutBraces), r,
                               QStringLiteral("按年采购额划分")});
    }
    // Each inner list holds country, province, city and dialling code in the order of the insert's
    // columns; the loop reads a[0] to a[3], so an entry needs all four.
    const QList<QStringList> areas{{"中国", "广东", "深圳", "0755"},
                                   {"中国", "广东", "广州", "020"},
                                   {"中国", "北京", "北京", "010"}};
    for (const QStringList& a : areas) {
        basedatafixture::exec(
            db,
            "insert into Base_Cust_Area (Base_Cust_Area_ID, "
            "Base_Cust_Area_Country, Base_Cust_Area_Province, "
            "Base_Cust_Area_City, Base_Cust_Area_Code) values (?, ?, ?, ?, ?)",
            {QUuid::createUuid().toString(QUuid::WithoutBraces), a[0], a[1], a[2], a[3]});
    }
}

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    QDir().mkpath(out.path());

    // The folder is removed when dir is destroyed, so each run starts on a new database file. It
    // is declared before the client and the windows and therefore outlives them.
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "demo");
    db.setDatabaseName(dir.filePath("UserData.dll"));
    QString error;
    if (!db.open() || !basedatafixture::install(db, &error)) {
        qWarning() << "no database:" << error;
        return 1;
    }
    seed(db);
    // The catalogue must be filled before it is handed to the data service below; a failure ends
    // the program with code 1 before a window opens.
    kestrel::QueryCatalogue catalogue;
    if (!basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::MemoOrQuery, &catalogue,
                                    &error)) {
        qWarning() << "no catalogue:" << error;
        return 1;
    }
    // Declared before the main window, so it is destroyed after it: the forms inside hold a
    // pointer to this client.
    TDM_ClientForm client;
    client.RunMode = RunModeLocal;
    // Ownership of the service passes to the client. It is set before the captions are loaded and
    // the first form is created.
    client.useDataService(std::make_unique<LocalDataService>(db, 0, catalogue));
    client.LoadFieldCaptions();
    client.LoadTableCaptions();

    QMainWindow main;
    QMdiArea* area = demo::deskFrame(main);
    main.resize(820, 560);
    main.show();

    auto* window = new TBaseDataForm(&client);
    // The sub-window takes the form over, and the area owns the sub-window, so the form made with
    // new is not deleted by hand.
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->resize(760, 470);
    window->show();
    // The grid's colours for a selected row depend on focus, so it gets the focus before the
    // picture is taken.
    window->CurrentGrid->setFocus();
    window->ShowStatus();
    save(&main, out, QStringLiteral("basedata_window"));

    window->showTable(QStringLiteral("Base_Cust_Area"));
    // Record numbers count from 0, so this moves to the third row.
    window->CurrentGrid->dataSet()->setRecNo(2);
    save(&main, out, QStringLiteral("basedata_window_area"));

    // The drop-down list is a window of its own: take it from the screen.
    window->pageList()->showPopup();
    // Lets the popup be laid out and painted before the screen is copied.
    QApplication::processEvents();
    // Window 0 stands for the whole screen, and the rectangle is the main window's place on it
    // including the frame. What lies above the window, such as the open list, is copied too.
    QGuiApplication::primaryScreen()
        ->grabWindow(0, main.x(), main.y(), main.frameGeometry().width(),
                     main.frameGeometry().height())
        .save(out.filePath(QStringLiteral("basedata_window_list.png")));
    window->pageList()->hidePopup();

    {
        // Both editors work on the store of window, so they live in a block of their own and are
        // gone before the sub-window is closed.
        TSet_AreaForm areaEditor(window->store(), 0, window);
        save(&areaEditor, out, QStringLiteral("basedata_area_editor"));
        // Leaves by the cancel path, as the picture is all that is wanted.
        areaEditor.reject();

        // The table is switched before the next editor is built, because that one is given
        // window->currentTable().
        window->showTable(QStringLiteral("Base_Cust_Rate"));
        window->CurrentGrid->dataSet()->setRecNo(1);
        TSet_BaseDataForm editor(window->store(), window->currentTable(), 1, window);
        save(&editor, out, QStringLiteral("basedata_editor"));
        editor.reject();
    }
    sub->close();

    auto* custom = new TBaseData_CustomForm(&client);
    QMdiSubWindow* customSub = area->addSubWindow(custom);
    customSub->setGeometry(0, 0, 760, 470);
    custom->show();
    custom->ShowStatus();
    save(&main, out, QStringLiteral("custom_settings"));
    // Page numbers count from 0, so 7 is the eighth page and 9 the tenth; a page inserted before
    // them would change what the pictures show.
    custom->pages()->setCurrentIndex(7);
    save(&main, out, QStringLiteral("custom_settings_lists"));
    custom->pages()->setCurrentIndex(9);
    save(&main, out, QStringLiteral("custom_settings_prefixes"));
    custom->close();
    return 0;
}
