/*
 * Tests the calculator's widgets with simulated keys and clicks: what reaches the display, when
 * the keys are placed anew, how the panel colour spreads, and that closing keeps a calculation
 * going. Keyboard input is sent to the display field, mouse clicks go to the buttons, and both end
 * in the same calculator state.
 */
#include "ToolsCalc.h"
#include "fcCalcButton.h"
#include "fcCalculator.h"

#include <QLineEdit>
#include <QTest>

class tst_CalculatorWindow : public QObject
{
    Q_OBJECT

private slots:
    void keysAndClicks();
    void layoutOnlyOnRealResize();
    void panelColour();
    void closeHidesAndKeepsState();
};

void tst_CalculatorWindow::keysAndClicks()
{
    TToolsCalcForm form;
    form.show();
    TfcCalculator* calc = form.calculator();
    QLineEdit* display = calc->DisplayEdit();
    QTest::keyClick(display, Qt::Key_2);
    QTest::keyClick(display, Qt::Key_Plus, Qt::ShiftModifier);
    QTest::keyClick(display, Qt::Key_3);
    QTest::keyClick(display, Qt::Key_Return);
    QCOMPARE(calc->Text(), QStringLiteral("5"));
    QVERIFY(form.isVisible()); // Enter does not end the dialog

    // Press and release are sent apart to see the button held down in between. The 7 starts a new
    // number and is what Ctrl+M stores below.
    QTest::keyPress(display, Qt::Key_7);
    QVERIFY(calc->button(bt7)->keyboardPressed());
    QTest::keyRelease(display, Qt::Key_7);
    QVERIFY(!calc->button(bt7)->keyboardPressed());

    QTest::keyClick(display, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(calc->memoryText(), QStringLiteral(" M"));
    QTest::keyClick(display, Qt::Key_Escape);
    QVERIFY(form.isVisible()); // Escape is the C key here
    QCOMPARE(calc->Text(), QStringLiteral("0"));

    QTest::mouseClick(calc->button(bt9), Qt::LeftButton);
    QTest::mouseClick(calc->button(btSqrt), Qt::LeftButton);
    QCOMPARE(calc->Text(), QStringLiteral("3"));
    // Brings back the 7, which has outlived Escape and the root.
    QTest::mouseClick(calc->button(btMRecall), Qt::LeftButton);
    QCOMPARE(calc->Text(), QStringLiteral("7"));
}

void tst_CalculatorWindow::layoutOnlyOnRealResize()
{
    TfcCalculator calc;
    calc.resize(253, 225);
    calc.show();
    // Counted after show(), which may place the keys itself, so that just the two resizes below
    // are measured.
    const int laidOut = calc.layoutCount();
    calc.resize(253, 225);
    QCOMPARE(calc.layoutCount(), laidOut);
    calc.resize(300, 225);
    QCOMPARE(calc.layoutCount(), laidOut + 1);
    QCOMPARE(calc.button(btClearAll)->geometry().right(), 300 - 5 - 1);
}

void tst_CalculatorWindow::panelColour()
{
    TfcCalculator calc;
    calc.resize(253, 225);
    calc.setPanelColor(QColor(10, 20, 30));
    for (int t = bt0; t <= btMAdd; ++t)
        QCOMPARE(calc.button(TfcCalcButtonType(t))->buttonColor(), QColor(10, 20, 30));
    QImage image(calc.size(), QImage::Format_RGB32);
    calc.render(&image);
    // Off the centre, so that the point misses the digit on the key; the next point lies in the
    // margin left of the keys.
    QCOMPARE(image.pixelColor(calc.button(bt5)->geometry().center() + QPoint(10, 10)),
             QColor(10, 20, 30));
    QCOMPARE(image.pixelColor(QPoint(2, 200)), QColor(10, 20, 30));
}

void tst_CalculatorWindow::closeHidesAndKeepsState()
{
    // QPointer turns null if closing deletes the window, which the check after close() relies on.
    QPointer<TToolsCalcForm> form = new TToolsCalcForm;
    QVERIFY(!form->isModal());
    QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form->show();
    QCOMPARE(form->size(), QSize(253, 225));
    form->calculator()->ProcessButton(bt4);
    form->calculator()->ProcessButton(btAdd);
    form->close();
    QVERIFY(form);
    QVERIFY(!form->isVisible());
    form->show();
    // Completes the "4 +" entered before closing: 4 + 1 is 5.
    form->calculator()->ProcessButton(bt1);
    form->calculator()->ProcessButton(btEquals);
    QCOMPARE(form->calculator()->Text(), QStringLiteral("5"));
    delete form;
}

QTEST_MAIN(tst_CalculatorWindow)
#include "tst_CalculatorWindow.moc"
