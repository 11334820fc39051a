// The automatic-SMS rules window and its editors on a local client: where new categories
// go, which names and deletes are refused, and what a new rule stores.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"

#include <DataSet.h>
#include <LQComboBox.h>
#include <LQDateEdit.h>
#include <NodeSetRules.h>
#include <Set_NodeSetDetail.h>
#include <Set_NodeSetType.h>
#include <TNodeSet.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTreeWidget>

using rightsfixture::count;
using rightsfixture::scalar;

namespace {

// Shows the failing statement in the test log. The check returns from this helper alone, so the
// calling code goes on.
void exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(sql));
}

// Searches the whole tree for the exact text. No match gives null, which the tests use to prove
// that a node is gone; with several matches the first one is taken.
QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& text)
{
    return tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

// Fills the category editor with name and confirms it.
TTNodeSetForm::Editor typeEditorNaming(const QString& name, QString* parentSeen)
{
    // The window calls this function in place of its own editor. The name is copied into it, but
    // parentSeen is a pointer and must still be valid when the button is clicked.
    return [name, parentSeen](TTNodeSetForm& window, int actionCode, const QString& parentId) {
        *parentSeen = parentId;
        // Built on the window's own data, so that what the editor saves or drops can be seen in
        // the data sets of the window.
        TSet_NodeSetTypeForm editor(window.data(), &window);
        editor.ActionCode = actionCode;
        editor.ParentTypeID = parentId;
        editor.show();
        qobject_cast<QLineEdit*>(editor.Fields.editor("NodeSet_Type_Name"))->setText(name);
        editor.Confirm();
        // A refused name leaves the editor open after Confirm, and it is then closed by rejecting
        // it. An accepted one has closed itself.
        if (editor.isVisible())
            editor.reject();
    };
}

} // namespace

class TestNodeSetWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newCategoriesAndDuplicateNames();
    void deletesRefusedWhileRowsRemain();
    void newRuleStoresItsEntries();

private:
    // Owns the client whose form the test windows use through a raw pointer. The windows are local
    // to the tests, so they are gone before cleanup releases it.
    std::unique_ptr<rightsfixture::LocalClient> m_local;
};

void TestNodeSetWindows::init()
{
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    const QSqlDatabase db = m_local->db();
    // Two top-level categories and one child: T2 lies under T1, and T3 has none below it. The
    // single rule R1 belongs to T3, so T2 alone has neither children nor rules.
    exec(db, "insert into NodeSet_Type (NodeSet_Type_ID, NodeSet_Type_ParentID, "
             "NodeSet_Type_Name) values ('T1', '-1', '节日'), ('T2', 'T1', '春节'), "
             "('T3', '-1', '生日')");
    exec(db, "insert into NodeSet_Detail (NodeSet_Detail_ID, NodeSet_Type_ID, "
             "NodeSet_Detail_Name, NodeSet_Detail_Context, NodeSet_Detail_DateType, "
             "NodeSet_Detail_DateNum, NodeSet_Detail_Time) values ('R1', 'T3', '生日祝福', "
             "'生日快乐', '联系人生日', 0, '09:00')");
}

void TestNodeSetWindows::cleanup()
{
    m_local.reset();
}

void TestNodeSetWindows::newCategoriesAndDuplicateNames()
{
    DialogRecorder dialogs;
    TTNodeSetForm window(m_local->form.get());
    window.show();
    QTreeWidget* tree = window.typeTree();
    // The node's place in the tree follows the parent id stored in the table.
    QCOMPARE(findNode(tree, "春节")->parent(), findNode(tree, "节日"));
    QString parent;

    tree->setCurrentItem(tree->topLevelItem(0));
    QCOMPARE(window.data().rules()->recordCount(), 1); // the root lists every rule
    // The function must be in place before the click, because the click runs it.
    window.TypeEditor = typeEditorNaming("问候", &parent);
    window.NewTypeClick();
    // The root node is not a category itself, so a category added there gets "-1" as its parent.
    QCOMPARE(parent, QStringLiteral("-1"));
    QCOMPARE(scalar(m_local->db(), "select NodeSet_Type_ParentID from NodeSet_Type where "
                                   "NodeSet_Type_Name = '问候'")
                 .toString(),
             QStringLiteral("-1"));
    // The new node is in the tree without the test reloading anything.
    QVERIFY(findNode(tree, "问候"));

    // A name that a category under another parent has is refused all the same.
    tree->setCurrentItem(findNode(tree, "生日"));
    window.TypeEditor = typeEditorNaming("春节", &parent);
    window.NewTypeClick();
    QCOMPARE(parent, QStringLiteral("T3"));
    // The name and its message follow a field caption, so the test looks for this piece in the
    // joined texts instead of comparing a whole message.
    QVERIFY(dialogs.allTexts().join('\n').contains("\"春节\"已经存在,请检查！"));
    QCOMPARE(count(m_local->db(), "select count(*) from NodeSet_Type where NodeSet_Type_Name = "
                                  "'春节'"),
             1);
    // The refused row must not stay behind as a pending change, or a later save could still write
    // it.
    QVERIFY(!window.data().types()->hasChanges());

    // The root can be selected but not edited; the window answers with a message instead.
    tree->setCurrentItem(tree->topLevelItem(0));
    window.EditTypeClick();
    QCOMPARE(dialogs.texts(DialogKind::Information).constLast(),
             QStringLiteral("请先选择具体的智能短信类别"));
}

void TestNodeSetWindows::deletesRefusedWhileRowsRemain()
{
    DialogRecorder dialogs;
    TTNodeSetForm window(m_local->form.get());
    window.show();
    QTreeWidget* tree = window.typeTree();
    const QString refusal = QStringLiteral("该智能短信类别还有记录，不能删除！");
    for (const char* name : {"节日", "生日"}) { // a sub-category, a rule
        tree->setCurrentItem(findNode(tree, QString::fromUtf8(name)));
        window.DeleteTypeClick();
        QCOMPARE(dialogs.texts(DialogKind::Information).constLast(), refusal);
    }
    // Still the three categories from init, so neither refused delete removed a row.
    QCOMPARE(count(m_local->db(), "select count(*) from NodeSet_Type"), 3);

    // This category has no children and no rules, so the delete goes through and the node leaves
    // the tree as well.
    tree->setCurrentItem(findNode(tree, "春节"));
    window.DeleteTypeClick();
    QCOMPARE(count(m_local->db(), "select count(*) from NodeSet_Type"), 2);
    QVERIFY(!findNode(tree, "春节"));

    tree->setCurrentItem(findNode(tree, "生日"));
    QCOMPARE(window.data().rules()->recordCount(), 1);
    // Deletes the rule listed for the selected category after a question. The row is gone
    // afterwards, so the recorder's answer to the question lets the delete go ahead.
    window.DeleteRuleClick();
    QVERIFY(dialogs.allTexts().contains("确实要删除该智能短信吗？"));
    QCOMPARE(count(m_local->db(), "select count(*) from NodeSet_Detail"), 0);
    // The same category was refused above; without its rule it can go. Of three categories, one is
    // left.
    window.DeleteTypeClick();
    QCOMPARE(count(m_local->db(), "select count(*) from NodeSet_Type"), 1);
}

void TestNodeSetWindows::newRuleStoresItsEntries()
{
    DialogRecorder dialogs;
    TTNodeSetForm window(m_local->form.get());
    window.show();
    // The selected category is the one handed to the rule editor, so it is chosen before the
    // click.
    window.typeTree()->setCurrentItem(findNode(window.typeTree(), "节日"));
    QString presetTime;
    window.RuleEditor = [&](TTNodeSetForm& w, int actionCode, const QString& typeId) {
        // The minute can change while the editor opens. The server time is therefore read before
        // and after, and the preset may equal either one.
        const QString before = NodeSetRules::newRuleTime(m_local->form->GetServerTime());
        TSet_NodeSetDetailForm editor(w.data(), &w);
        editor.ActionCode = actionCode;
        editor.TypeID = typeId;
        editor.show();
        presetTime = editor.timeEdit()->text();
        const QString after = NodeSetRules::newRuleTime(m_local->form->GetServerTime());
        QVERIFY(presetTime == before || presetTime == after);
        QCOMPARE(editor.typeBox()->currentText(), QStringLiteral("节日"));
        // The date can be entered just for the fixed-date type, which is not selected yet.
        QVERIFY(!editor.dateEdit()->isEnabled());
        editor.nameEdit()->setText("元旦问候");
        editor.dateTypeBox()->setCurrentText("联系人生日");
        QComboBox* placeholders = editor.placeholderBox();
        editor.contextEdit()->setPlainText("新年好");
        // Choosing an entry from code does not emit activated, as that signal reports a user's
        // choice, so the test emits it with the entry's index.
        emit placeholders->activated(placeholders->findText("客户名称"));
        emit placeholders->activated(placeholders->findText("联系人姓名"));
        QCOMPARE(editor.contextEdit()->toPlainText(),
                 QStringLiteral("新年好<<客户名称>><<联系人姓名>>"));
        editor.timeEdit()->setText("25:10");
        editor.Confirm();
        // A refused rule keeps the editor open with its entries, so the next steps correct the
        // same editor.
        QVERIFY(editor.isVisible());
        QCOMPARE(dialogs.texts(DialogKind::Information).constLast(),
                 QStringLiteral("时间的格式不正确，请检查！"));
        editor.dateTypeBox()->setCurrentText("指定日期");
        QVERIFY(editor.dateEdit()->isEnabled());
        // The time is valid now, which leaves the missing date as the reason for the next refusal.
        editor.timeEdit()->setText("08:15");
        editor.Confirm();
        QCOMPARE(dialogs.texts(DialogKind::Information).constLast(),
                 QStringLiteral("请输入指定日期"));
        // Back to the birthday type, the date is no longer required and the same entries are
        // accepted.
        editor.dateTypeBox()->setCurrentText("联系人生日");
        editor.Confirm();
        QVERIFY(!editor.isVisible());
    };
    window.NewRuleClick();
    QSqlQuery row(m_local->db());
    // The row is read by SQL, not through the window's data sets, so it shows what was really
    // stored. The condition fails both on an SQL error and when no such rule exists.
    QVERIFY(row.exec("select NodeSet_Type_ID, NodeSet_Detail_Context, NodeSet_Detail_Date, "
                     "NodeSet_Detail_DateNum, NodeSet_Detail_Time, NodeSet_Detail_linkage from "
                     "NodeSet_Detail where NodeSet_Detail_Name = '元旦问候'") &&
            row.next());
    QCOMPARE(row.value(0).toString(), QStringLiteral("T1"));
    QCOMPARE(row.value(1).toString(), QStringLiteral("新年好<<客户名称>><<联系人姓名>>"));
    // The date type was fixed for a while, but no date is stored with the birthday type.
    QVERIFY(row.value(2).toString().isEmpty());
    // The test did not touch this entry, so 0 is what a new rule starts with.
    QCOMPARE(row.value(3).toInt(), 0);
    QCOMPARE(row.value(4).toString(), QStringLiteral("08:15"));
    // The flag is stored as the text "False", not as a number.
    QCOMPARE(row.value(5).toString(), QStringLiteral("False"));
    // The list holds one rule although the table has two: R1 belongs to another category.
    QCOMPARE(window.data().rules()->recordCount(), 1); // the list shows the category's rule
}

KESTREL_CLIENT_TEST_MAIN(TestNodeSetWindows)
#include "tst_NodeSetWindows.moc"
