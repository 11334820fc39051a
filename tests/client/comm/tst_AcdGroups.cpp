// The ACD window and its two editors on SQLite: the editors' checks in their order (a name
// kept by its own group passes, an extension in two groups does not), the tree filtering
// the extensions, a moved extension leaving its old group, and the deletes the window
// refuses.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TelephonyFixture.h"

#include <ACDManage.h>
#include <AcdData.h>
#include <CommWindows.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <LQComboBox.h>
#include <Set_ACD_Detail.h>
#include <Set_ACD_Type.h>

#include <QTreeWidget>

using kestrel::DataSet;
using usersfixture::count;

// Drives the ACD editors and window without a user: the helpers fill an editor and confirm it, a
// recorder answers and collects the dialogs, and the results are read from both the data sets and
// the database. The editor checks run on an AcdData opened by the test itself, the window test on
// the data the window owns. Its steps build on each other, each starting from the groups,
// extensions and tree selection the last one left, so they cannot be reordered freely.
class TestAcdGroups : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editorChecks_data();
    void editorChecks();
    void treeFiltersAndDeletes();

private:
    QSqlDatabase db() const { return m_desk.db(); }
    bool addGroup(AcdData& data, const QString& name, int action = 0);
    bool addExtension(AcdData& data, const QString& phone, const QString& group, int action = 0);
    void select(TACDManageForm& window, const QString& node);

    TelephonyFixture m_desk;
};

// Qt Test runs this before each test function and each data row, so every refused input starts
// from an empty database of its own.
void TestAcdGroups::init()
{
    QVERIFY(m_desk.start());
    // Registered after start, because start empties the registries.
    RegisterCommWindows();
}

void TestAcdGroups::cleanup()
{
    m_desk.stop();
}

// Returns whether the editor saved. Action 0 adds a group, action 1 edits the row that is current
// in data, so the caller locates that row first. A refused Confirm leaves the editor open;
// rejecting it then gives up the unsaved row.
bool TestAcdGroups::addGroup(AcdData& data, const QString& name, int action)
{
    TSet_ACD_TypeForm editor(data);
    editor.ActionCode = action;
    editor.show();
    editor.Fields.setText(QStringLiteral("ACD_Type_Name"), name);
    editor.Confirm();
    if (editor.isVisible())
        editor.reject();
    return editor.Saved;
}

bool TestAcdGroups::addExtension(AcdData& data, const QString& phone, const QString& group,
                                 int action)
{
    TSet_ACD_DetailForm editor(data);
    editor.ActionCode = action;
    editor.show();
    editor.Fields.setText(QStringLiteral("ACD_Detail_Phone"), phone);
    // A group that is not in the list gives index -1, which clears the choice; the case without a
    // group relies on this.
    editor.groupChoice()->setCurrentIndex(editor.groupChoice()->findText(group));
    editor.Confirm();
    if (editor.isVisible())
        editor.reject();
    return editor.Saved;
}

// Picks the group with this name, or the root if there is none. The tests reach the root by its
// own caption this way, but a misspelt group name would select it too.
void TestAcdGroups::select(TACDManageForm& window, const QString& node)
{
    QTreeWidgetItem* root = window.tree()->topLevelItem(0);
    QTreeWidgetItem* wanted = root;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == node)
            wanted = root->child(i);
    window.tree()->setCurrentItem(wanted);
}

void TestAcdGroups::editorChecks_data()
{
    // A null group marks a row for the extension editor; any other value, even a blank, goes to
    // the group editor.
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("groupChoice");
    QTest::addColumn<QString>("message");

    // A single space, not an empty text: blanks must count as no name, and the value must not be
    // null.
    QTest::newRow("empty group name") << " " << QString() << QString() << "请输入ACD组名称";
    QTest::newRow("group name taken")
        << "客服" << QString() << QString() << "ACD组名称\"客服\"已经存在,请检查！";
    QTest::newRow("empty extension") << QString() << " "
                                     << "客服"
                                     << "请输入分机号！";
    QTest::newRow("no group chosen") << QString() << "8009" << QString() << "请选择ACD组名称！";
    // 8001 already belongs to the other group, set up by the test, so an extension has to be
    // unique across all groups.
    QTest::newRow("extension in another group") << QString() << "8001"
                                                << "销售"
                                                << "分机号\"8001\"已经存在！,请检查后重新输入！";
}

void TestAcdGroups::editorChecks()
{
    QFETCH(QString, group);
    QFETCH(QString, phone);
    QFETCH(QString, groupChoice);
    QFETCH(QString, message);
    AcdData data(*m_desk.client);
    // There is no window here to open the data, so the test does it.
    data.Open();
    DialogRecorder dialogs;
    QVERIFY(addGroup(data, QStringLiteral("客服")));
    QVERIFY(addGroup(data, QStringLiteral("销售")));
    QVERIFY(addExtension(data, QStringLiteral("8001"), QStringLiteral("客服")));
    // The setup must pass silently, or its messages would be mixed up with the one expected below.
    QVERIFY(dialogs.shown.isEmpty());

    // Tests for null and not for empty, in line with how the data rows are written.
    if (!group.isNull())
        QVERIFY(!addGroup(data, group));
    else
        QVERIFY(!addExtension(data, phone, groupChoice));
    // Compares the whole list, so a second message after the first refusal would fail as well.
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{message});
    QCOMPARE(count(db(), "select count(*) from ACD_Type"), 2);
    QCOMPARE(count(db(), "select count(*) from ACD_Detail"), 1);
    // The refused row is gone from the data set as well.
    QCOMPARE(data.groups().recordCount(), 2);
    // No pending change may remain, or a later save would write the refused extension after all.
    QCOMPARE(data.extensions().changeCount(), 0);
}

void TestAcdGroups::treeFiltersAndDeletes()
{
    DialogRecorder dialogs;
    TACDManageForm window(m_desk.client.get());
    AcdData& data = window.data();
    QVERIFY(addGroup(data, QStringLiteral("客服")));
    QVERIFY(addGroup(data, QStringLiteral("销售")));
    QVERIFY(addExtension(data, QStringLiteral("8001"), QStringLiteral("客服")));
    QVERIFY(addExtension(data, QStringLiteral("8002"), QStringLiteral("客服")));
    // The groups were added past the window's own buttons, so the tree has to be rebuilt by hand.
    window.BuildTree();
    QCOMPARE(window.tree()->topLevelItem(0)->text(0), QStringLiteral("ACD组"));
    QCOMPARE(window.tree()->topLevelItem(0)->childCount(), 2);

    // A group keeps its own name on editing.
    QVERIFY(data.groups().locate(QStringLiteral("ACD_Type_Name"), QStringLiteral("客服")));
    // Action 1 edits the group just located; the check for a taken name must leave out the row
    // being edited.
    QVERIFY(addGroup(data, QStringLiteral("客服"), 1));

    select(window, QStringLiteral("客服"));
    QCOMPARE(data.extensions().recordCount(), 2);
    select(window, QStringLiteral("销售"));
    QCOMPARE(data.extensions().recordCount(), 0);
    select(window, QStringLiteral("ACD组"));
    QCOMPARE(data.extensions().recordCount(), 2);

    // Moved to the other group, the extension leaves the first group's list.
    select(window, QStringLiteral("客服"));
    // Makes 8002 the current row, which is the one the editor changes; without it 8001 might be
    // moved.
    QVERIFY(data.extensions().locate(QStringLiteral("ACD_Detail_Phone"), QStringLiteral("8002")));
    QVERIFY(addExtension(data, QStringLiteral("8002"), QStringLiteral("销售"), 1));
    select(window, QStringLiteral("客服"));
    QCOMPARE(data.extensions().recordCount(), 1);
    select(window, QStringLiteral("销售"));
    QCOMPARE(data.extensions().recordCount(), 1);

    // The root is no group; a group with extensions stays.
    select(window, QStringLiteral("ACD组"));
    window.EditGroupClick();
    window.DeleteGroupClick();
    // Both calls are refused with the same text, hence a list of two.
    QCOMPARE(dialogs.texts(DialogKind::Information),
             QStringList(2, QStringLiteral("请先选择具体的ACD组")));
    select(window, QStringLiteral("销售"));
    // The answer is yes, so what keeps the group is the check for its extensions and not a
    // declined question.
    dialogs.answers = {true};
    window.DeleteGroupClick();
    QCOMPARE(dialogs.texts(DialogKind::Information).last(),
             QStringLiteral("该ACD组还有分机号，不能删除！"));
    QCOMPARE(count(db(), "select count(*) from ACD_Type"), 2);

    // Emptied, it goes; the tree follows.
    dialogs.answers = {true};
    // With this group selected the list holds only 8002, so the current row is the one to delete.
    window.DeleteExtensionClick();
    QCOMPARE(dialogs.texts(DialogKind::Question).last(),
             QStringLiteral("确实要删除该ACD分机号吗？"));
    QCOMPARE(count(db(), "select count(*) from ACD_Detail where ACD_Detail_Phone = '8002'"), 0);
    // Now that the group is empty, a no to the question is the only thing that keeps it.
    dialogs.answers = {false};
    window.DeleteGroupClick();
    QCOMPARE(count(db(), "select count(*) from ACD_Type"), 2);
    dialogs.answers = {true};
    window.DeleteGroupClick();
    QCOMPARE(dialogs.texts(DialogKind::Question).last(), QStringLiteral("确实要删除该ACD组吗？"));
    QCOMPARE(count(db(), "select count(*) from ACD_Type"), 1);
    // The test does not call BuildTree here: the window has to refresh the tree itself after a
    // delete.
    QCOMPARE(window.tree()->topLevelItem(0)->childCount(), 1);
}

KESTREL_CLIENT_TEST_MAIN(TestAcdGroups)
#include "tst_AcdGroups.moc"
