/*
 * Declares a window whose members come in two parallel sets, one for writing and one for
 * reviewing, each with a tree, a grid and text boxes over its own dataset in the shared module.
 * Public methods refresh the view or handle clicks, and the accessors hand out the widgets without
 * giving up ownership.
 */
#pragma once

#include <T_MDI.h>

class QAction;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TDM_ClientForm;
class TDM_MyOfficeForm;
class TLQDBGrid;

// The work reports: the user's own under their classes with their readers, and, for
// users with the review right, the reports submitted to them.
class TMyOfficeReportForm : public TT_MDIForm
{
    Q_OBJECT

public:
    // The client must not be null, since the constructor asks it for the office module at once.
    TMyOfficeReportForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    void BuildClassTrees();
    void ShowReaders();
    void UpdateReviewButtons();
    // Must run after a change of row or list, because the menu items depend on whether the user
    // has a report at all.
    void UpdateMenuRights() override;
    void ShowStatus() override;
    void RefreshData() override;
    void Find() override;
    void TreeClick(QTreeWidget* tree);

    void NewClick();
    void EditClick();
    void DeleteClick();
    void SubmitClick();
    void ReviewClick();
    void UnreviewClick();
    void DropClick();

    QTabWidget* pages() const { return m_pages; }
    QTreeWidget* writeTree() const { return m_writeTree; }
    QTreeWidget* reviewTree() const { return m_reviewTree; }
    TLQDBGrid* writeGrid() const { return m_writeGrid; }
    TLQDBGrid* reviewGrid() const { return m_reviewGrid; }
    QPlainTextEdit* readerBox() const { return m_readers; }
    QPushButton* reviewButton() const { return m_review; }
    QPushButton* unreviewButton() const { return m_unreview; }
    QPushButton* dropButton() const { return m_drop; }
    // The text is the menu caption; an unknown caption gives null.
    QAction* action(const QString& text) const;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QWidget* writePage();
    QWidget* reviewPage();
    bool reviewPageActive() const;
    // Empty for the root node or without a selection.
    QString selectedClassId(QTreeWidget* tree) const;
    void openEditor(int action);

    TDM_ClientForm* m_client;
    TDM_MyOfficeForm* m_module;
    QTabWidget* m_pages = nullptr;
    QTreeWidget* m_writeTree = nullptr;
    QTreeWidget* m_reviewTree = nullptr;
    TLQDBGrid* m_writeGrid = nullptr;
    TLQDBGrid* m_reviewGrid = nullptr;
    QPlainTextEdit* m_writeText = nullptr;
    QPlainTextEdit* m_writeReview = nullptr;
    QPlainTextEdit* m_readers = nullptr;
    QPlainTextEdit* m_reviewText = nullptr;
    QPlainTextEdit* m_reviewReview = nullptr;
    QPushButton* m_review = nullptr;
    QPushButton* m_unreview = nullptr;
    QPushButton* m_drop = nullptr;
    // Set at the end of construction and cut in FormClose.
    QMetaObject::Connection m_readerHook;
    QMetaObject::Connection m_reviewHook;
};
