/*
 * Places the row widgets of a TConditionRows in two grids and adds two query buttons, both of
 * which raise queryClicked. layoutByScreenWidth shows either the second or the third panel, and
 * run carries out a query under m_running, so a nested call returns without doing work.
 */
#include "ConditionPanels.h"

#include "ConditionRows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TConditionPanels::TConditionPanels(TConditionRows& rows, QWidget* parent) : QWidget(parent)
{
    auto* left = new QWidget(this);
    m_left = new QGridLayout(left);
    // Adding a row widget to a grid makes it a child of that grid's panel, so the six widgets are
    // deleted with these panels and not by the TConditionRows.
    m_left->addWidget(rows.rowWidget(0), 0, 0);
    m_left->addWidget(rows.rowWidget(1), 0, 1);
    m_left->addWidget(rows.rowWidget(3), 1, 0);
    m_left->addWidget(rows.rowWidget(4), 1, 1);

    m_secondPanel = new QWidget(this);
    auto* second = new QGridLayout(m_secondPanel);
    second->addWidget(rows.rowWidget(2), 0, 0);
    second->addWidget(rows.rowWidget(5), 1, 0);
    m_queryButton = new QPushButton(QStringLiteral("查 询"), m_secondPanel);
    second->addWidget(m_queryButton, 0, 1, 2, 1);
    m_thirdPanel = new QWidget(this);
    auto* third = new QVBoxLayout(m_thirdPanel);
    auto* thirdButton = new QPushButton(QStringLiteral("查 询"), m_thirdPanel);
    third->addWidget(thirdButton);
    third->addStretch();
    for (QPushButton* button : {m_queryButton, thirdButton})
        connect(button, &QPushButton::clicked, this, &TConditionPanels::queryClicked);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left);
    layout->addWidget(m_secondPanel);
    layout->addWidget(m_thirdPanel);
    layout->addStretch();
}

void TConditionPanels::layoutByScreenWidth(int screenWidth)
{
    // The limit counts as narrow: 1000 shows the third panel, 1001 the second.
    const bool narrow = screenWidth <= 1000;
    m_thirdPanel->setVisible(narrow);
    m_secondPanel->setVisible(!narrow);
    m_secondPanel->setEnabled(!narrow);
}

void TConditionPanels::run(const std::function<void()>& work)
{
    // The buttons stay clickable while a run shows its dialogs.
    if (m_running)
        return;
    m_running = true;
    // The third panel's button stays enabled during a run; a click on it is stopped by the
    // m_running check above.
    m_queryButton->setEnabled(false);
    // The destructor clears the flag and enables the button even when work throws; otherwise later
    // calls to run would return at once.
    struct Done
    {
        TConditionPanels* panels;
        ~Done()
        {
            panels->m_running = false;
            panels->m_queryButton->setEnabled(true);
        }
    } done{this};
    work();
}

QString TConditionPanels::progressText(const QString& what)
{
    return QStringLiteral("正在查询'") + what + QStringLiteral("',请稍候...");
}
