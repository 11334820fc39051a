/*
 * Collects a number from the keyboard or from twelve pad buttons and hands it to
 * AreaOpeners::dialNumber. The buttons share KeyClick, which replaces the whole text of the box;
 * the dial button and Enter both end in DialClick, where the number is checked before it goes out.
 */
#include "Set_DialNumber.h"

#include "DialRules.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <OpenerBinding.h>

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The keys as the pad shows them, row by row.
const QStringList kKeys = {QStringLiteral("1"), QStringLiteral("2"),    QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5"),    QStringLiteral("6"),
                           QStringLiteral("7"), QStringLiteral("8"),    QStringLiteral("9"),
                           QStringLiteral("0"), QStringLiteral("Back"), QStringLiteral("CE")};
} // namespace

TSet_DialNumberForm::TSet_DialNumberForm(QWidget* parent) : TT_SetForm(parent)
{
    setObjectName(QStringLiteral("Set_DialNumberForm"));
    setWindowTitle(QStringLiteral("拔号盘"));
    auto* layout = new QVBoxLayout(contentPanel());
    m_number = new QLineEdit(contentPanel());
    m_number->setObjectName(QStringLiteral("PhoneNumber"));
    layout->addWidget(m_number);
    auto* grid = new QGridLayout;
    for (int i = 0; i < kKeys.size(); ++i) {
        auto* button = new QPushButton(kKeys[i], contentPanel());
        // key() finds a button by this name, for example "keyBack" for "Back".
        button->setObjectName(QStringLiteral("key") + kKeys[i]);
        // Clicking a key leaves the focus in the number box, so typing and Enter go on working
        // between clicks.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, name = kKeys[i]] { KeyClick(name); });
        // Three keys to a row: "Back" has index 10 and lands in row 3, column 1, counted from 0.
        grid->addWidget(button, i / 3, i % 3);
    }
    layout->addLayout(grid);
    m_dial = new QPushButton(QStringLiteral("拔号"), contentPanel());
    // Enter in the number box dials through its own handler, not through a default button.
    m_dial->setAutoDefault(false);
    m_dial->setToolTip(QStringLiteral("拔打客户电话"));
    layout->addWidget(m_dial);
    OpenerBinding::bind(m_dial, AreaOpeners::dialNumber, [this] { DialClick(); });
    connect(m_number, &QLineEdit::returnPressed, this, [this] {
        DialClick();
        m_number->setFocus();
    });
    bottomPanel()->hide();
}

void TSet_DialNumberForm::DialNumber(QWidget* parent)
{
    TSet_DialNumberForm pad(parent);
    pad.ActionCode = 0;
    pad.exec();
}

QPushButton* TSet_DialNumberForm::key(const QString& name) const
{
    // A name that is on no button gives null.
    return findChild<QPushButton*>(QStringLiteral("key") + name);
}

void TSet_DialNumberForm::FormShow()
{
    TT_SetForm::FormShow();
    m_number->setFocus();
}

void TSet_DialNumberForm::KeyClick(const QString& key)
{
    // PadKey gets the whole text, so a pad key takes no account of the cursor position; setText
    // then leaves the cursor at the end.
    m_number->setText(DialRules::PadKey(m_number->text(), key));
}

void TSet_DialNumberForm::DialClick()
{
    const QString number = m_number->text();
    const QString problem = DialRules::CheckPadNumber(number);
    // An empty text from the check means the number may be dialled. Otherwise the message is shown
    // and the box keeps its content for correction.
    if (!problem.isEmpty()) {
        ClientDialogs::ShowInfo(problem);
        return;
    }
    if (AreaOpeners::dialNumber)
        AreaOpeners::dialNumber(this, number);
}
