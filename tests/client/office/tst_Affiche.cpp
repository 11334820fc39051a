// The announcement board in the local run mode on a fresh SQLite database: the user tree,
// publishing with its reader rows, the pop-up's confirmation, deleting, and a reader
// without the board's right marking the announcement read by all.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "UsersFixture.h"

#include <AfficheBook.h>
#include <AfficheRules.h>
#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <DM_Tools.h>
#include <DataSet.h>
#include <OfficeWindows.h>
#include <ToolsAccounce.h>
#include <ToolsAccounceMsg.h>
#include <WindowRegistry.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using kestrel::DataSet;
using namespace AfficheRules;
using usersfixture::count;
using usersfixture::exec;
using usersfixture::scalar;

namespace {
// Both users bear the name 王五, so just the ID tells them apart. The tests use the pair to show
// that rows go by key and not by name.
const QString kWang = QStringLiteral("U-WANG");
const QString kOtherWang = QStringLiteral("U-WANG-2");
} // namespace

// Each test function, and each data row of userTree, runs between its own init and cleanup, so it
// starts with a new database and a new client and can count rows from zero.
class TestAffiche : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void userTree_data();
    void userTree();
    void publishGivesEachChosenLeafItsRow();
    void refusedPublishingWritesNothing();
    void lastReaderWithoutRightMarksReadByAll();
    void startupShowsEveryUnreadInTurn();
    void deleteTakesReaderRows();
    void boardTreeIconsAndRights();
    void userRegisteredTodayJoinsTheTree();
    void namesInTheTreeAreWhole();
    void popupOfDeletedAnnouncement();

private:
    // Changes the user of the one client instead of making a second one; a test plays publisher
    // and reader by calling this in turn.
    void login(const QString& id, const QString& userName);
    // Passing false keeps Qt from opening the connection here; the client's own open connection is
    // looked up by name.
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }
    // Makes a new book by value at each call. A data set taken from it may be used within the same
    // statement, but for longer use the book has to be kept in a variable.
    AfficheBook book() { return AfficheBook(*m_client); }
    TDM_ToolsForm* tools() const
    {
        return qobject_cast<TDM_ToolsForm*>(m_client->module(QStringLiteral("DM_ToolsForm")));
    }
    // Returns the new announcement's ID, or an empty string when publishing is refused; callers
    // check the ID or compare it later.
    QString publish(const QString& title, const QList<BoardUser>& to);

    // Declared before the client so that it is destroyed after it: the database file lies in this
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDM_ClientForm> m_client;
    // Filled in by localClient and needed by db() and cleanup. While it is empty there is no
    // connection to close.
    QString m_connection;
    usersfixture::Rows m_rows;
};

void TestAffiche::initTestCase()
{
    qputenv("QT_LOGGING_RULES", "kestrel.*.debug=false");
}

void TestAffiche::init()
{
    // The registries are static and outlast a test, so they are emptied before the office windows
    // register again.
    WindowRegistry::clear();
    AreaModuleRegistry::clear();
    AreaOpeners::clear();
    RegisterOfficeWindows();
    m_dir = std::make_unique<QTemporaryDir>();
    QString error;
    // The SQLite file has to exist before localClient opens it in the same folder.
    QVERIFY2(SqliteDatabaseCreator().create(m_dir->filePath("UserData.dll"), &error),
             qPrintable(error));
    m_client = usersfixture::localClient(*m_dir, QStringLiteral("系统管理员"), &m_connection);
    QVERIFY(m_client);
    // Fills m_rows with the IDs of the department and the users that the tests refer to, so it
    // comes before the inserts that bind m_rows.department.
    QVERIFY(usersfixture::addRows(db(), m_rows));
    // Two users called 王五, both in a group without any right.
    QVERIFY(exec(db(), "insert into Right_Module (Right_Module_ID, Right_Module_Name) values "
                       "('G-NONE', '普通员工')"));
    QVERIFY(exec(db(),
                 "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                 "User_Department_ID, User_Sale_Man_Sex) values (?, '王五', ?, '男'), "
                 "(?, '王五', ?, '男')",
                 {kWang, m_rows.department, kOtherWang, m_rows.department}));
    // login() finds a user's group through these rows. No right is added to G-NONE, which makes
    // both men plain readers.
    QVERIFY(exec(db(),
                 "insert into Right_UserRight (Right_UserRight_ID, User_Sale_Man_ID, "
                 "Right_Module_ID) values ('A-WANG', ?, 'G-NONE'), ('A-WANG-2', ?, 'G-NONE')",
                 {kWang, kOtherWang}));
}

void TestAffiche::cleanup()
{
    // The handler is static and may hold a lambda that refers to locals of the finished test, so
    // it is dropped before anything else.
    TDM_ToolsForm::ShowAffiche = {};
    // The client goes before its connection is closed and removed, so nothing of it still uses the
    // database.
    m_client.reset();
    if (!m_connection.isEmpty()) {
        // The handle is a temporary that dies with this statement. A QSqlDatabase kept in a
        // variable would still be in use at removeDatabase, and Qt would warn about it.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
    }
    m_dir.reset();
    WindowRegistry::clear();
    AreaModuleRegistry::clear();
    AreaOpeners::clear();
}

// Logs in on the same database; the announcement sets open anew for the user.
void TestAffiche::login(const QString& id, const QString& userName)
{
    // Read from the database and not passed in, so the rights that are loaded belong to the group
    // the user really has there.
    const QString group = scalar(
        db(), "select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = ?", {id});
    m_client->SetLoginState(id, userName, QStringLiteral("男"), QString(), group);
    // Comes after SetLoginState, because the rights to load depend on the user and group set
    // there.
    m_client->OpenRightDataSets();
    // Closed sets are read again at their next use; left open, they would still hold the rows of
    // the user before.
    for (const char* name : {"pmx_Affiche", "pmx_Affiche_ReaderList"})
        tools()->dataSet(QLatin1String(name))->close();
}

// The text is fixed to 内容, which the pop-up test expects back. A refusal is logged as a warning
// and doesn't stop the test here.
QString TestAffiche::publish(const QString& title, const QList<BoardUser>& to)
{
    QString refusal;
    QString id;
    if (!book().Publish(title, QStringLiteral("内容"), to, &refusal, &id))
        qWarning() << "not published:" << refusal;
    return id;
}

// Departments "name"; users "id|name|department"; the tree "department:id,id".
void TestAffiche::userTree_data()
{
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("tree");
    // User 9 is the current one and is left out. 赵六 belongs to 后勤部, which isn't in the list, so he
    // is dropped. 张三 goes to the first 销售部, and the second one stays in the tree with no users,
    // written as "销售部:".
    QTest::newRow("order, first department of a name, unknown department left out")
        << QStringList{"销售部", "财务部", "销售部"}
        << QStringList{"2|李四|财务部", "1|张三|销售部", "3|赵六|后勤部", "9|我|销售部"} << "9"
        << QStringList{"销售部:1", "财务部:2", "销售部:"};
    // W1 and W2 share name and department. Leaving out the current user by name would lose both;
    // by key just W1 goes.
    QTest::newRow("the current user by key, his namesake shown")
        << QStringList{"销售部"} << QStringList{"W1|王五|销售部", "W2|王五|销售部"} << "W1"
        << QStringList{"销售部:W2"};
    QTest::newRow("no department")
        << QStringList{} << QStringList{"1|张三|销售部"} << "9" << QStringList{};
}

void TestAffiche::userTree()
{
    QFETCH(QStringList, departments);
    QFETCH(QStringList, users);
    QFETCH(QString, current);
    QFETCH(QStringList, tree);
    QList<BoardUser> people;
    for (const QString& user : users) {
        // The parts are id, name and department, so each user string in the data needs both bars.
        const QStringList parts = user.split('|');
        people.append(BoardUser{parts[0], parts[1], parts[2]});
    }
    QStringList shown;
    for (const BoardDepartment& department : UserTree(departments, people, current)) {
        QStringList ids;
        for (const BoardUser& user : department.users)
            ids << user.id;
        // A department without users gives its name and a bare colon, so an empty department
        // differs from a missing one in the comparison.
        shown << department.name + ":" + ids.join(',');
    }
    QCOMPARE(shown, tree);
}

void TestAffiche::publishGivesEachChosenLeafItsRow()
{
    login(m_rows.zhang, "张三");
    // The second of two namesakes was chosen: the row is his, not the first one's.
    const QString id =
        publish("周会通知", {{m_rows.li, "李四", "销售部"}, {kOtherWang, "王五", "销售部"}});
    QVERIFY(!id.isEmpty());
    // Two readers were passed in, but the list names three: the publisher is added at the end. The
    // two numbers are the read mark, 1 while somebody hasn't read it, and the type, 2.
    QCOMPARE(scalar(db(),
                    "select Affiche_ReaderList || '|' || Affiche_Readed || '|' || Affiche_Type || "
                    "'|' || User_Sale_Man_Name from Affiche where Affiche_ID = ?",
                    {id}),
             QStringLiteral("李四、王五、张三|1|2|张三"));
    QVERIFY(!scalar(db(), "select Affiche_Time from Affiche").isEmpty());
    const QString readers = "select User_Sale_Man_ID || ':' || Affiche_ReaderList_Readed from "
                            "Affiche_ReaderList where Affiche_ID = '%1' order by 1";
    QStringList rows;
    QSqlQuery q(db());
    QVERIFY(q.exec(readers.arg(id)));
    while (q.next())
        rows << q.value(0).toString();
    // The publisher's own row starts as read (2), the chosen readers' rows as unread (1). With no
    // row for kWang, the comparison also shows that his namesake got nothing.
    QStringList expected{m_rows.li + ":1", kOtherWang + ":1", m_rows.zhang + ":2"};
    // The query sorts its rows, and the order of the fixture's IDs isn't known here, so the
    // expected list is sorted as well.
    expected.sort();
    QCOMPARE(rows, expected);
    // The board's list shows it at once.
    QVERIFY(book().affiches().locate(u"Affiche_ID", id));
}

void TestAffiche::refusedPublishingWritesNothing()
{
    login(m_rows.zhang, "张三");
    QString refusal;
    // An empty reader list is refused before anything is stored, with its own message.
    QVERIFY(!book().Publish("标题", "内容", {}, &refusal));
    QCOMPARE(refusal, QStringLiteral("系统不能确定向哪些用户发布公告，发布公告失败！"));
    // Here a reader is given, so the refusal can come only from the text of 201 characters.
    QVERIFY(
        !book().Publish("标题", QString(201, QChar(0x4E2D)), {{m_rows.li, "李四", ""}}, &refusal));
    QCOMPARE(refusal, QStringLiteral("信息过长，无法发送！"));
    QCOMPARE(count(db(), "select count(*) from Affiche"), 0);
    QCOMPARE(count(db(), "select count(*) from Affiche_ReaderList"), 0);
    // The tables alone don't prove it: a refused row could still wait in the data set and be
    // written by a later update. There must be no pending change either.
    QCOMPARE(book().affiches().changeCount(), 0);
}

void TestAffiche::lastReaderWithoutRightMarksReadByAll()
{
    DialogRecorder dialogs;
    login(m_rows.zhang, "张三");
    const QString id = publish("放假通知", {{m_rows.li, "李四", ""}, {kWang, "王五", ""}});
    QVERIFY(!id.isEmpty());
    // Asks the database at each call and not a data set, so it sees what was really stored.
    auto readByAll = [&] {
        return scalar(db(), "select Affiche_Readed from Affiche where Affiche_ID = ?", {id});
    };

    login(m_rows.li, "李四");
    QVERIFY(book().Confirm(id));
    // Li has read it but Wang hasn't, so the announcement keeps its mark 1.
    QCOMPARE(readByAll(), QStringLiteral("1"));
    QVERIFY(!book().Confirm(id)); // nothing left to record

    // The last reader holds no right of the board: he turns the mark, and no more.
    login(kWang, "王五");
    QVERIFY(!book().MayPublish());
    QVERIFY(book().Confirm(id));
    // The publisher's row was read from the start and Li's since his confirmation; Wang's was the
    // last unread one, so his Confirm also turns the announcement's mark to 2.
    QCOMPARE(readByAll(), QStringLiteral("2"));
    QCOMPARE(count(db(), "select count(*) from Affiche_ReaderList where Affiche_ReaderList_Readed "
                         "= 1"),
             0);
    // The missing right must not bring up any message while he confirms.
    QVERIFY(dialogs.allTexts().isEmpty());
    AfficheBook board = book(); // the list is the book's own view: it lives as long as the book
    DataSet& list = board.affiches();
    QVERIFY(list.locate(u"Affiche_ID", id));
    list.edit();
    list.setValue(u"Affiche_Title", QStringLiteral("改过的标题"));
    list.post();
    // The edit passes in the local data set and is refused when it is applied: a non-empty result
    // is the error text. So the right is checked at the update too, not just by MayPublish.
    QVERIFY(!m_client->ApplyUpdatesQuiet("Affiche", "Affiche_ID", {&list}).isEmpty());
    // Takes the refused edit back out of the data set, so it doesn't stay pending.
    list.cancelUpdates();
    QCOMPARE(scalar(db(), "select Affiche_Title from Affiche"), QStringLiteral("放假通知"));
}

void TestAffiche::startupShowsEveryUnreadInTurn()
{
    login(m_rows.zhang, "张三");
    QStringList published;
    for (const char* title : {"一", "二", "三"})
        published << publish(QString::fromUtf8(title), {{m_rows.li, "李四", ""}});

    login(m_rows.li, "李四");
    QStringList shown;
    QStringList titles;
    QStringList texts;
    // Stands in for the modal pop-up: it builds the real form, reads its labels and presses OK by
    // code. The result tells LoadStartupData whether the announcement was confirmed. It captures
    // locals by reference, so it must not be called after this test.
    TDM_ToolsForm::ShowAffiche = [&](TDM_ClientForm& client, const QString& afficheId) {
        shown << afficheId;
        TToolsAccounceMsgForm popup(client, afficheId);
        titles << popup.titleLabel()->text();
        // Returns before OkClick, so the first announcement stays unread and has to be offered
        // again.
        if (shown.size() == 1)
            return false; // closed without OK: it comes again
        texts << popup.publisherLabel()->text() + popup.contentView()->toPlainText();
        popup.OkClick();
        return popup.result() == QDialog::Accepted;
    };
    tools()->LoadStartupData();
    // Three announcements and one repeat make four calls: the first one twice, then the other two.
    // Texts are collected after the early return, so there are three of them.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[0], shown[1]);
    QCOMPARE(titles[0], titles[1]);
    QCOMPARE(texts, QStringList(3, QStringLiteral("张三发出的公告：内容")));
    // Leaves out the first, unconfirmed showing. Both lists are then sorted, because the order in
    // which the announcements come isn't part of the test.
    QStringList distinct = shown.mid(1);
    distinct.sort();
    published.sort();
    QCOMPARE(distinct, published);
    // Li was the one reader besides the publisher, so each of his confirmations completes an
    // announcement.
    QCOMPARE(count(db(), "select count(*) from Affiche where Affiche_Readed = 2"), 3);

    // A pushed announcement shows at once.
    shown.clear();
    TDM_ToolsForm::ShowAffiche = [&](TDM_ClientForm&, const QString& afficheId) {
        shown << afficheId;
        return true;
    };
    // Li has already confirmed this announcement, and the push still shows it: this path doesn't
    // depend on an unread row.
    m_client->HandleUserMessage(79, m_rows.zhang, published[0], m_rows.li);
    QCOMPARE(shown, QStringList{published[0]});
}

void TestAffiche::deleteTakesReaderRows()
{
    DialogRecorder dialogs;
    login(m_rows.zhang, "张三");
    // Has two reader rows, Li's and the publisher's own; the one to be deleted has three. The
    // counts at the end rest on this.
    const QString kept = publish("保留", {{m_rows.li, "李四", ""}});
    const QString gone = publish("删除", {{m_rows.li, "李四", ""}, {kWang, "王五", ""}});
    TToolsAccounceForm board(m_client.get());
    // DeleteClick works on the current row of the board's own book, so the row is found there and
    // not through book(), which would make another one.
    QVERIFY(board.book().affiches().locate(u"Affiche_ID", gone));
    board.UpdateMenuRights();
    QVERIFY(board.deleteAction()->isEnabled());
    // Just the first question is answered no. The list is then used up, and the second DeleteClick
    // goes through.
    dialogs.answers = {false};
    board.DeleteClick();
    QCOMPARE(count(db(), "select count(*) from Affiche"), 2);
    board.DeleteClick();
    // Both questions are recorded, so the refused try did ask and didn't simply do nothing.
    QCOMPARE(dialogs.allTexts(),
             (QStringList{"确实要删除公告'删除'吗？", "确实要删除公告'删除'吗？"}));
    QCOMPARE(scalar(db(), "select Affiche_ID from Affiche"), kept);
    QCOMPARE(count(db(), "select count(*) from Affiche_ReaderList where Affiche_ID = ?", {gone}),
             0);
    QCOMPARE(count(db(), "select count(*) from Affiche_ReaderList where Affiche_ID = ?", {kept}),
             2);
    // The reader rows must be gone from the client's data set as well, not just from the database.
    QVERIFY(!book().readers().locate(u"Affiche_ID", gone));
}

void TestAffiche::boardTreeIconsAndRights()
{
    DialogRecorder dialogs;
    login(m_rows.zhang, "张三");
    TToolsAccounceForm board(m_client.get());
    QCOMPARE(board.objectName(), QStringLiteral("ToolsAccounceForm"));
    QTreeWidget* tree = board.userTree();
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("用户列表"));
    // Nothing is selected yet, so with false the call returns the users of the whole tree. The
    // number is used again below for publishing to all.
    QStringList everyone;
    for (const BoardUser& user : board.TreeUsers(false))
        everyone << user.id;
    QVERIFY(everyone.contains(m_rows.li) && everyone.contains(kWang) &&
            everyone.contains(kOtherWang));
    QVERIFY(!everyone.contains(m_rows.zhang));

    // A user's leaf keeps the icon number in UserRole and the user ID in the role after it. The
    // wildcard search goes through all levels, and a null result means there is no such leaf.
    auto leafOf = [&](const QString& id) -> QTreeWidgetItem* {
        for (QTreeWidgetItem* item : tree->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
            if (item->data(0, Qt::UserRole + 1).toString() == id)
                return item;
        return nullptr;
    };
    QCOMPARE(leafOf(m_rows.li)->data(0, Qt::UserRole).toInt(), int(ImageOffline));
    m_client->HandleOnlineUsersMessage(m_rows.li + "," + m_rows.zhang);
    QCOMPARE(leafOf(m_rows.li)->data(0, Qt::UserRole).toInt(), int(ImageOnline));
    QCOMPARE(leafOf(kWang)->data(0, Qt::UserRole).toInt(), int(ImageOffline));
    // A message holds the full list of users online and doesn't add to the one before: Li isn't in
    // it, so he goes offline again.
    m_client->HandleOnlineUsersMessage(kWang);
    QCOMPARE(leafOf(m_rows.li)->data(0, Qt::UserRole).toInt(), int(ImageOffline));
    QCOMPARE(leafOf(kWang)->data(0, Qt::UserRole).toInt(), int(ImageOnline));

    // Publishing from the window: nobody chosen is refused; the chosen leaf gets the row.
    QVERIFY(board.publishButton()->isEnabled());
    board.titleEdit()->setText("培训");
    board.contentEdit()->setPlainText("第一行\n第二行");
    // The refusal leaves title and text in place; the next PublishClick sends them without their
    // being typed again.
    board.PublishClick();
    QCOMPARE(dialogs.allTexts(), QStringList{"系统不能确定向哪些用户发布公告，发布公告失败！"});
    tree->topLevelItem(0)->setSelected(true); // the root never counts
    // Chosen by ID, because the two leaves called 王五 look alike. The counts below show a row for
    // this man and none for the other.
    leafOf(kOtherWang)->setSelected(true);
    board.PublishClick();
    QCOMPARE(count(db(), "select count(*) from Affiche_ReaderList where User_Sale_Man_ID = ?",
                   {kOtherWang}),
             1);
    QCOMPARE(
        count(db(), "select count(*) from Affiche_ReaderList where User_Sale_Man_ID = ?", {kWang}),
        0);
    // The editor gives line breaks as \n, and they are stored as \r\n.
    QCOMPARE(scalar(db(), "select Affiche_Content from Affiche"),
             QStringLiteral("第一行\r\n第二行"));
    // The fields are emptied after a successful publication, so the next one starts with new text.
    QVERIFY(board.titleEdit()->text().isEmpty() && board.contentEdit()->toPlainText().isEmpty());
    board.titleEdit()->setText("全员");
    board.contentEdit()->setPlainText("x");
    board.toAllUsers()->setChecked(true);
    board.PublishClick();
    // The join on the title keeps out the rows of the first announcement. The publisher isn't
    // among the tree's users but gets a row too, hence the one more.
    QCOMPARE(count(db(), "select count(*) from Affiche_ReaderList r join Affiche a on "
                         "a.Affiche_ID = r.Affiche_ID where a.Affiche_Title = '全员'"),
             int(everyone.size()) + 1);

    // A user without the right reads and views, never publishes or deletes.
    login(kWang, "王五");
    // A new board is made after the login, so its buttons follow Wang's rights; the older board
    // was built for Zhang.
    TToolsAccounceForm readerBoard(m_client.get());
    QVERIFY(!readerBoard.publishButton()->isEnabled());
    readerBoard.UpdateMenuRights();
    QVERIFY(readerBoard.viewAction()->isEnabled());
    QVERIFY(!readerBoard.deleteAction()->isEnabled());
}

void TestAffiche::userRegisteredTodayJoinsTheTree()
{
    login(m_rows.zhang, "张三");
    TToolsAccounceForm board(m_client.get());
    board.show();
    // Searches the tree anew at each call, so no item pointer is kept over a refresh that may
    // rebuild the tree.
    auto leafOf = [&](const QString& id) -> QTreeWidgetItem* {
        for (QTreeWidgetItem* item :
             board.userTree()->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
            if (item->data(0, Qt::UserRole + 1).toString() == id)
                return item;
        return nullptr;
    };
    // Another client's administrator registers someone after this client started.
    const auto registerUser = [&](const QString& id, const QString& name) {
        return exec(db(),
                    "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                    "User_Department_ID, User_Sale_Man_Sex) values (?, ?, ?, '男')",
                    {id, name, m_rows.department});
    };
    QVERIFY(registerUser("U-NEW1", "赵六"));
    // The row is in the database but not in the tree; without this check the next step would prove
    // nothing.
    QVERIFY(!leafOf("U-NEW1"));
    // He logs in: the online list names him, and the tree takes him in, online.
    m_client->HandleOnlineUsersMessage(m_rows.zhang + ",U-NEW1");
    QVERIFY(leafOf("U-NEW1"));
    QCOMPARE(leafOf("U-NEW1")->text(0), QStringLiteral("赵六"));
    QCOMPARE(leafOf("U-NEW1")->data(0, Qt::UserRole).toInt(), int(ImageOnline));
    // One more, not logged in yet: 刷新 brings him in as well.
    QVERIFY(registerUser("U-NEW2", "钱七"));
    QVERIFY(!leafOf("U-NEW2"));
    board.RefreshData();
    QVERIFY(leafOf("U-NEW2"));
    QCOMPARE(leafOf("U-NEW2")->data(0, Qt::UserRole).toInt(), int(ImageOffline));
    // The refresh keeps what the last message said about who is online: U-NEW1 stays online though
    // his leaf has just been read again.
    QCOMPARE(leafOf("U-NEW1")->data(0, Qt::UserRole).toInt(), int(ImageOnline));
}

void TestAffiche::namesInTheTreeAreWhole()
{
    // Done before the login and the board, so that the tree is filled with the long name and has a
    // width worth testing.
    QVERIFY(exec(db(),
                 "update User_Sale_Man set User_Sale_Man_Name = '回收客户账号' where "
                 "User_Sale_Man_ID = ?",
                 {kOtherWang}));
    login(m_rows.zhang, "张三");
    TToolsAccounceForm board(m_client.get());
    board.resize(420, 400); // as narrow as a child window may open
    board.show();
    QTreeWidget* tree = board.userTree();
    // The viewport gets its size while events are handled, so the check is repeated until there is
    // a width to measure against.
    QTRY_VERIFY(tree->viewport()->width() > 0);
    for (QTreeWidgetItem* item : tree->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive)) {
        const QRect rect = tree->visualItemRect(item);
        const int needed =
            tree->fontMetrics().horizontalAdvance(item->text(0)) + tree->iconSize().width();
        // The left edge of the item's rectangle includes its indent. With an indent of 40, an icon
        // of 16 and a text of 84, the viewport must be at least 140 wide, or the name would be cut
        // off.
        QVERIFY2(rect.left() + needed <= tree->viewport()->width(), qPrintable(item->text(0)));
    }
}

void TestAffiche::popupOfDeletedAnnouncement()
{
    login(m_rows.zhang, "张三");
    const QString id = publish("通知", {{m_rows.li, "李四", ""}});
    login(m_rows.li, "李四");
    // The ID matches no row, as when an announcement is gone by the time its pop-up opens. The
    // form must come up empty and not fail.
    TToolsAccounceMsgForm popup(*m_client, "no-such-announcement");
    QVERIFY(popup.titleLabel()->text().isEmpty() && popup.publisherLabel()->text().isEmpty());
    QVERIFY(popup.contentView()->toPlainText().isEmpty());
    popup.OkClick();
    // OK closes the form as accepted even with nothing to confirm; otherwise the user would be
    // shown it again.
    QCOMPARE(popup.result(), int(QDialog::Accepted));
    // Confirming the unknown ID must not touch Li's row of the real announcement, which stays
    // unread.
    QCOMPARE(count(db(),
                   "select count(*) from Affiche_ReaderList where Affiche_ReaderList_Readed "
                   "= 2 and Affiche_ID = ?",
                   {id}),
             1); // the publisher's own row only
}

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
KESTREL_CLIENT_TEST_MAIN(TestAffiche)
#include "tst_Affiche.moc"
