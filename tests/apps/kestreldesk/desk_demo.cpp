// Renders the windows of a salesman's day to PNG files for looking at them (run under Xvfb,
// with a window manager or without): each window as it draws itself ("<name>.png") and the
// whole screen with it ("<name>_screen.png", where a window manager's frames show).
// Usage: kestrel_desk_demo <output folder>
#include "DemoShots.h"
#include "DialogRecorder.h"
#include "KestrelApplication.h"
#include "TestInstallation.h"

#include <About.h>
#include <ClientDialogs.h>
#include <CommWindows.h>
#include <CoreWindows.h>
#include <CustManage.h>
#include <CustomersWindows.h>
#include <DM_Client.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <LQDateEdit.h>
#include <Login.h>
#include <Main.h>
#include <OfficeWindows.h>
#include <ProgramEnvironment.h>
#include <SalesWindows.h>
#include <Set_BaseData_ChangePassWord.h>
#include <Set_Cust_Bond_Man.h>
#include <Set_Cust_Keep.h>
#include <Set_Cust_ReVisit.h>
#include <Set_Customer.h>
#include <ToolsAccounce.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using kestrel::DataSet;

namespace {

QDir g_out;

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

// The window as it draws itself, and the screen around it.
void shoot(QWidget* window, const QString& name)
{
    window->show();
    window->raise();
    window->activateWindow();
    settle();
    window->grab().save(g_out.filePath(name + QStringLiteral(".png")));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(g_out.filePath(name + QStringLiteral("_screen.png")));
}

template <typename Editor>
Editor* prepared(Editor* editor, int action)
{
    editor->ActionCode = action;
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    return editor;
}

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    ProgramEnvironment::installQtTranslations(app);
    g_out = demo::outputFolder(argc, argv);
    RegisterCoreWindows();
    RegisterCustomersWindows();
    RegisterSalesWindows();
    RegisterCommWindows();
    RegisterOfficeWindows();
    auto site = TestInstallation::make(TestInstallation::Mode::Local);
    if (!site->ok() || !site->makeProfiles()) {
        qWarning("%s", qPrintable(site->error()));
        return 1;
    }

    // The splash and the about box.
    TAboutForm::showSplash(QStringLiteral("KestrelDesk"), 0, 0)->setObjectName("splash");
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"splash") {
            static_cast<TAboutForm*>(w)->showSplashText(QStringLiteral("正在载入基础数据..."));
            shoot(w, QStringLiteral("splash"));
            w->close();
        }

    auto client = site->login(rightsprofiles::salesman());
    if (!client) {
        qWarning("%s", qPrintable(site->error()));
        return 1;
    }
    DialogRecorder dialogs; // the pop-ups a step raises are recorded, not waited for
    TMainForm main(std::move(client));
    main.resize(1280, 800);
    main.show();
    settle();
    shoot(&main, QStringLiteral("main"));
    TDM_ClientForm& c = *main.client();
    TAboutForm about(c.SystemTitle, c.RunMode, c.DbKind);
    shoot(&about, QStringLiteral("about"));
    about.close();

    auto* customers = qobject_cast<TCustManageForm*>(main.findOpenForm("CustManageForm"));
    auto* module = c.findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    if (!customers || !module)
        return 1;

    // The customer editor on 详细信息 with 客户等级 dropped down, then the question on Esc.
    auto* editor = prepared(new TSet_CustomerForm(*module, &main), 0);
    editor->CustomerData = &customers->Customers();
    editor->show();
    editor->textEdit("Cust_Name")->setText(QStringLiteral("华东贸易有限公司"));
    for (QTabWidget* pages : editor->findChildren<QTabWidget*>())
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == QStringLiteral("详细信息"))
                pages->setCurrentIndex(i);
    shoot(editor, QStringLiteral("customer"));
    editor->lookup("Base_Cust_Rate_ID")->showPopup();
    settle();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(g_out.filePath("customer_dropdown_screen.png"));
    editor->lookup("Base_Cust_Rate_ID")->hidePopup();
    {
        std::unique_ptr<QMessageBox> question =
            ClientDialogs::build(DialogKind::Question, TT_SetForm::discardQuestion(), editor);
        question->show();
        shoot(question.get(), QStringLiteral("customer_esc_question"));
    }
    editor->cancelButton()->click();
    delete editor;

    // The contact person editor with its 主联系人 box.
    DataSet& contacts = module->set(QStringLiteral("pmx_Cust_Bond_Man"));
    if (!contacts.isActive())
        c.OpenNamedQuery(contacts, QStringLiteral("pmx_Cust_Bond_Man"));
    auto* person = prepared(new TSet_Cust_Bond_ManForm(*module, &main), 0);
    person->ContactData = &contacts;
    person->CustomerData = &customers->Customers();
    shoot(person, QStringLiteral("contact_person"));
    // A date typed whole into a date box, refused with its message, then taken.
    if (auto* date = person->findChild<TLQDateEdit*>(QStringLiteral("Cust_Bond_Man_Birthday"))) {
        date->setFocus();
        QTest::keyClicks(date, QStringLiteral("1"));
        if (QLineEdit* box = date->typingBox())
            QTest::keyClicks(box, QStringLiteral("9801331"));
        shoot(person, QStringLiteral("date_typing"));
        std::unique_ptr<QMessageBox> refusal = ClientDialogs::build(
            DialogKind::Information, TLQDateEdit::refusalText(QStringLiteral("19801331")), person);
        refusal->show();
        shoot(refusal.get(), QStringLiteral("date_refusal"));
        refusal.reset();
        if (QLineEdit* box = date->typingBox()) {
            box->setText(QStringLiteral("19801231"));
            QTest::keyClick(box, Qt::Key_Return);
        }
        shoot(person, QStringLiteral("date_taken"));
        // An empty date box's calendar.
        date->clearDate();
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 4, date->height() / 2));
        settle();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(g_out.filePath("calendar_empty_screen.png"));
        date->calendarWidget()->window()->hide();
    }
    person->cancelButton()->click();
    delete person;

    // The revisit editor, whose type takes the list's caption.
    DataSet& revisits = module->set(QStringLiteral("pmx_Cust_ReVisit"));
    if (!revisits.isActive())
        c.OpenNamedQuery(revisits, QStringLiteral("pmx_Cust_ReVisit"));
    auto* revisit = prepared(new TSet_Cust_ReVisitForm(*module, &main), 0);
    revisit->RevisitData = &revisits;
    revisit->CustomerData = &customers->Customers();
    shoot(revisit, QStringLiteral("revisit"));
    revisit->cancelButton()->click();
    delete revisit;

    // The contact record editor: its time is the clock's.
    DataSet& keeps = module->set(QStringLiteral("pmx_Cust_Keep"));
    if (!keeps.isActive())
        c.OpenNamedQuery(keeps, QStringLiteral("pmx_Cust_Keep"));
    auto* keep = prepared(new TSet_Cust_KeepForm(*module, &main), 0);
    keep->KeepData = &keeps;
    keep->ContactData = &contacts;
    keep->CustomerData = &customers->Customers();
    shoot(keep, QStringLiteral("contact_record"));
    keep->cancelButton()->click();
    delete keep;

    // The board with the users online.
    main.SpeedButton31Click(15);
    c.HandleOnlineUsersMessage(site->userId(QStringLiteral("李四")) + "," +
                               site->userId(QStringLiteral("张三")));
    if (main.findOpenForm("ToolsAccounceForm"))
        shoot(&main, QStringLiteral("board"));

    // Qt's own file dialog speaks Chinese.
    {
        QFileDialog files(&main, QStringLiteral("选择声音文件"));
        files.setOption(QFileDialog::DontUseNativeDialog);
        shoot(&files, QStringLiteral("file_dialog"));
    }

    // The password dialog.
    TSet_BaseData_ChangePassWordForm password(&c, &main);
    password.ActionCode = 0;
    shoot(&password, QStringLiteral("change_password"));
    password.reject();

    // The re-login window, as the main window opens it.
    QTimer::singleShot(300, [] {
        if (auto* login = qobject_cast<TLoginForm*>(QApplication::activeModalWidget())) {
            shoot(login, QStringLiteral("relogin"));
            login->reject();
        }
    });
    main.ToolButton1Click();

    main.hide();
    return 0;
}
