// The rules of the rights window's check boxes: action words and bits, the whole mask of a
// class recomputed from the boxes, which boxes show, and the protected names.
#include "ClientTestMain.h"
#include "RightsBoxes.h"

using Boxes = QList<QPair<QString, bool>>;
Q_DECLARE_METATYPE(Boxes)

class TestRightsBoxes : public QObject
{
    Q_OBJECT

private slots:
    void actionBits_data();
    void actionBits();
    void splitName_data();
    void splitName();
    void mask_data();
    void mask();
    void visibility_data();
    void visibility();
    void everyBoxNameIsABox();
    void protectedNames_data();
    void protectedNames();
};

// Each word has one bit of the mask and a kind and action pair for the client's right check.
// Insert, Edit, Delete and List share kind 0 with actions 0 to 3, while Review and System are
// kinds 1 and 2 with action 0. The mixed spellings show that case does not count; a word outside
// the six has bit 0 and the pair -1, -1.
void TestRightsBoxes::actionBits_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("action");
    QTest::newRow("Insert") << "Insert" << 1 << 0 << 0;
    QTest::newRow("EDIT") << "EDIT" << 2 << 0 << 1;
    QTest::newRow("delete") << "delete" << 4 << 0 << 2;
    QTest::newRow("Review") << "Review" << 8 << 1 << 0;
    QTest::newRow("sYsTeM") << "sYsTeM" << 16 << 2 << 0;
    QTest::newRow("List") << "List" << 32 << 0 << 3;
    QTest::newRow("unknown") << "Print" << 0 << -1 << -1;
    QTest::newRow("empty") << "" << 0 << -1 << -1;
}

void TestRightsBoxes::actionBits()
{
    QFETCH(QString, word);
    QFETCH(int, bit);
    QFETCH(int, kind);
    QFETCH(int, action);
    QCOMPARE(RightsBoxes::ActionBit(word), bit);
    int k = -1;
    int a = -1;
    // The return value has to agree with ActionBit(): true exactly for the words that have a bit.
    QCOMPARE(RightsBoxes::KindAndAction(word, &k, &a), bit != 0);
    QCOMPARE(k, kind);
    QCOMPARE(a, action);
}

// The separator is the double underscore; a single one belongs to the class, so
// rotCompetitor_Develop__Delete splits after Develop. The word comes back in the spelling it had
// in the name.
void TestRightsBoxes::splitName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isBox");
    QTest::addColumn<QString>("rightClass");
    QTest::addColumn<QString>("word");
    QTest::newRow("insert") << "rotCustomers__Insert" << true << "rotCustomers"
                            << "Insert";
    QTest::newRow("class with underscores")
        << "rotCompetitor_Develop__Delete" << true << "rotCompetitor_Develop"
        << "Delete";
    QTest::newRow("upper case word") << "rotUser__SYSTEM" << true << "rotUser"
                                     << "SYSTEM";
    QTest::newRow("no separator") << "rotCustomers" << false << ""
                                  << "";
    QTest::newRow("no class") << "__Insert" << false << ""
                              << "";
    QTest::newRow("unknown word") << "rotCustomers__Print" << false << ""
                                  << "";
    QTest::newRow("the all box") << "AllBox3" << false << ""
                                 << "";
}

void TestRightsBoxes::splitName()
{
    QFETCH(QString, name);
    QString cls;
    QString word;
    // For a refused name both outputs must be empty, so a caller cannot pick up half a split, such
    // as the class of rotCustomers__Print.
    QTEST(RightsBoxes::SplitName(name, &cls, &word), "isBox");
    QTEST(cls, "rightClass");
    QTEST(word, "word");
}

void TestRightsBoxes::mask_data()
{
    QTest::addColumn<QString>("rightClass");
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<int>("mask");
    const Boxes keep{{"rotCust_Keep__Insert", true},
                     {"rotCust_Keep__Edit", true},
                     {"rotCust_Keep__Delete", false},
                     {"rotCust_Keep__List", true}};
    // Insert 1, Edit 2 and List 32 give 35; Delete is unchecked, so its 4 is left out.
    QTest::newRow("insert with edit and list is 35") << "rotCust_Keep" << keep << 35;
    QTest::newRow("nothing checked")
        << "rotCust_Keep" << Boxes{{"rotCust_Keep__Insert", false}, {"rotCust_Keep__List", false}}
        << 0;
    QTest::newRow("every word") << "rotX" << Boxes{{"rotX__Insert", true}, {"rotX__Edit", true},
                                                   {"rotX__Delete", true}, {"rotX__Review", true},
                                                   {"rotX__System", true}, {"rotX__List", true}}
                                << 63;
    // The other classes only begin like rotCust_Keep or are a beginning of it, so a comparison by
    // prefix would let their bits in. Only Insert remains, which is 1.
    QTest::newRow("other classes do not count") << "rotCust_Keep"
                                                << Boxes{{"rotCust_Keep__Insert", true},
                                                         {"rotCust_KeepMore__Edit", true},
                                                         {"rotCust_Keep2__Delete", true},
                                                         {"rotCust__List", true}}
                                                << 1;
    // Delete 4 and List 32 make 36, although the spellings differ in case.
    QTest::newRow("class and word in other case")
        << "ROTCUST_KEEP" << Boxes{{"rotCust_Keep__delete", true}, {"rotcust_keep__LIST", true}}
        << 36;
    // Bits are combined, not added: 1 + 1 would give 2, which is the Edit right.
    QTest::newRow("the same bit twice counts once")
        << "rotDoc" << Boxes{{"rotDoc__Insert", true}, {"rotDoc__INSERT", true}} << 1;
    QTest::newRow("names that are no box")
        << "rotDoc" << Boxes{{"rotDoc", true}, {"rotDoc__Print", true}, {"AllBox1", true}} << 0;
}

void TestRightsBoxes::mask()
{
    QFETCH(QString, rightClass);
    QFETCH(Boxes, boxes);
    QTEST(RightsBoxes::MaskOf(rightClass, boxes), "mask");
}

// Some boxes show always, some never, and some only with telephony or with finance. Rows for the
// boxes that never show switch both on, to prove that neither brings them back.
void TestRightsBoxes::visibility_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("telephony");
    QTest::addColumn<bool>("finance");
    QTest::addColumn<bool>("shown");
    QTest::newRow("plain") << "rotBaseData__System" << false << false << true;
    QTest::newRow("backup never") << "rotBackupAndRestore__System" << true << true << false;
    QTest::newRow("mail set hidden") << "rotMailSet__System" << true << true << false;
    QTest::newRow("ACD without telephony") << "rotACD__System" << false << true << false;
    QTest::newRow("ACD with telephony") << "rotACD__System" << true << false << true;
    QTest::newRow("call records delete off") << "rotCTIRecord__Delete" << false << false << false;
    QTest::newRow("call records delete on") << "rotCTIRecord__Delete" << true << false << true;
    QTest::newRow("call records edit always") << "rotCTIRecord__Edit" << false << false << true;
    QTest::newRow("finance without link") << "rotKisGlvch__System" << true << false << false;
    QTest::newRow("finance with link") << "rotKisGlvch__System" << false << true << true;
    QTest::newRow("sales return hidden") << "rotSale_Return_Goods__Insert" << true << true << false;
}

void TestRightsBoxes::visibility()
{
    QFETCH(QString, box);
    QFETCH(bool, telephony);
    QFETCH(bool, finance);
    // The visibility is taken from the window's own lists. Without the count, a box name missing
    // from them would compare nothing and the row would pass; a box listed twice is caught too.
    int found = 0;
    for (const RightsBoxes::List& list : RightsBoxes::Lists()) {
        for (const RightsBoxes::Box& b : list.boxes) {
            if (b.name == box) {
                ++found;
                QTEST(RightsBoxes::IsShown(b.visibility, telephony, finance), "shown");
            }
        }
    }
    QCOMPARE(found, 1);
}

// Checks the lists as a whole: no list is empty, every name splits into a class beginning with rot
// and a known word, and no name appears twice, in one list or across lists. The window is asked
// for a box by its name, so duplicates could not be told apart.
void TestRightsBoxes::everyBoxNameIsABox()
{
    QSet<QString> names;
    for (const RightsBoxes::List& list : RightsBoxes::Lists()) {
        QVERIFY(!list.boxes.isEmpty());
        for (const RightsBoxes::Box& box : list.boxes) {
            QString cls;
            // The word is not needed here; SplitName() takes a null pointer for it.
            QVERIFY2(RightsBoxes::SplitName(box.name, &cls, nullptr), qPrintable(box.name));
            QVERIFY2(cls.startsWith(QLatin1String("rot")), qPrintable(box.name));
            QVERIFY2(!names.contains(box.name), qPrintable(box.name));
            names.insert(box.name);
        }
    }
}

void TestRightsBoxes::protectedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("protectedGroup");
    QTest::addColumn<bool>("builtInAccount");
    QTest::newRow("general managers") << QStringLiteral("总经理") << true << false;
    // Blanks around the name are ignored, but the next row shows that a longer name beginning the
    // same way is not protected.
    QTest::newRow("with blanks") << QStringLiteral(" 总经理 ") << true << false;
    QTest::newRow("other group") << QStringLiteral("总经理助理") << false << false;
    QTest::newRow("administrator") << QStringLiteral("系统管理员") << false << true;
    QTest::newRow("recycle account") << QStringLiteral("回收客户") << false << true;
    QTest::newRow("plain user") << QStringLiteral("张三") << false << false;
}

void TestRightsBoxes::protectedNames()
{
    QFETCH(QString, name);
    // Both questions are asked of each name, so a protected group is shown not to count as a
    // built-in account, nor the other way round.
    QTEST(RightsBoxes::IsProtectedGroup(name), "protectedGroup");
    QTEST(RightsBoxes::IsBuiltInAccount(name), "builtInAccount");
}

KESTREL_CLIENT_TEST_MAIN(TestRightsBoxes)
#include "tst_RightsBoxes.moc"
