#pragma once

#include <QObject>

#include <functional>

class QTreeWidget;

// Runs a tree's click after a mouse press (any button, which also selects the node under
// it) or an arrow key released on it, as the office windows' folder trees expect.
class TreeClicks : public QObject
{
public:
    TreeClicks(QTreeWidget* tree, std::function<void()> click);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* m_tree;
    std::function<void()> m_click;
};
