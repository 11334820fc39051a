#pragma once

#include "AfficheBook.h"

#include <T_MDI.h>

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDM_ClientForm;
class TLQDBGrid;

// The announcement board: the users by department with their online state, the
// announcements that concern the current user, and the publishing area.
class TToolsAccounceForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TToolsAccounceForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    void BuildUserTree();
    // The user icons from the online list of the tools module.
    void MarkOnlineUsers();
    // "发布公告": the refusal is shown and nothing written, or the announcement goes out and
    // the title and content are cleared.
    void PublishClick();
    void ViewClick();
    void DeleteClick();

    void ShowStatus() override;
    void RefreshData() override;
    void Find() override {}
    void UpdateMenuRights() override;

    // The users of the tree's leaves, every one or only the selected ones.
    QList<AfficheRules::BoardUser> TreeUsers(bool selectedOnly) const;

    QTreeWidget* userTree() const { return m_tree; }
    TLQDBGrid* grid() const { return m_grid; }
    QLineEdit* titleEdit() const { return m_title; }
    QPlainTextEdit* contentEdit() const { return m_content; }
    QRadioButton* toAllUsers() const { return m_toAll; }
    QPushButton* publishButton() const { return m_publish; }
    QAction* viewAction() const { return m_view; }
    QAction* deleteAction() const { return m_delete; }
    AfficheBook& book() { return m_book; }

protected:
    void FormShow() override;

private:
    QWidget* buildUserPane();
    QWidget* buildListPane();
    QWidget* buildPublishPane();
    void forEachUserLeaf(const std::function<void(QTreeWidgetItem*)>& visit) const;
    // Whether someone online has no leaf in the tree (registered after it was built).
    bool onlineUserMissing(const QStringList& online) const;
    void fitUserPane();

    TDM_ClientForm* m_client;
    AfficheBook m_book;
    QTreeWidget* m_tree = nullptr;
    TLQDBGrid* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_view = nullptr;
    QAction* m_delete = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_content = nullptr;
    QRadioButton* m_toChosen = nullptr;
    QRadioButton* m_toAll = nullptr;
    QPushButton* m_publish = nullptr;
    bool m_rebuilding = false;
};
