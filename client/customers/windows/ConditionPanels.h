#pragma once

#include <QWidget>

#include <functional>

class QGridLayout;
class QPushButton;
class TConditionRows;

// The condition panels of the finders (the customer query window, the contact manager):
// rows 0, 1, 3 and 4 on the left, rows 2 and 5 with the "查 询" button beside them, and a
// lone "查 询" button that stands in for that second panel on narrow screens. A run started
// from either button is not started again while its dialogs are up.
class TConditionPanels : public QWidget
{
    Q_OBJECT

public:
    TConditionPanels(TConditionRows& rows, QWidget* parent);

    // The left panel's grid, for rows a finder adds below the conditions (from grid row 2).
    QGridLayout* leftLayout() const { return m_left; }
    QPushButton* queryButton() const { return m_queryButton; }
    QWidget* secondPanel() const { return m_secondPanel; }
    QWidget* thirdPanel() const { return m_thirdPanel; }

    // Screens of at most 1000 pixels show the lone button instead of the second panel.
    void layoutByScreenWidth(int screenWidth);
    // work, unless a run is going on; the query button is disabled meanwhile.
    void run(const std::function<void()>& work);
    bool running() const { return m_running; }

    // The status text while what is queried.
    static QString progressText(const QString& what);

signals:
    void queryClicked();

private:
    QGridLayout* m_left = nullptr;
    QPushButton* m_queryButton = nullptr;
    QWidget* m_secondPanel = nullptr;
    QWidget* m_thirdPanel = nullptr;
    bool m_running = false;
};
