#pragma once

#include "T_MDI.h"

#include <QList>

#include <memory>

class QAction;
class QMenu;
class QRadioButton;
class QTabWidget;
class ReviewQueue;
class TDM_ClientForm;
class TLQDBGrid;

// "待审核信息": per kind of document (sales orders, collections, purchase orders, payments,
// expense sheets) a page listing the documents waiting for review or already approved, and
// the approval dialog of the current one. A page is loaded only for a user who holds the
// review right of its kind.
class TReviewForm : public TT_MDIForm
{
    Q_OBJECT

public:
    explicit TReviewForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TReviewForm() override;

    ReviewQueue& queue() const { return *m_queue; }
    QTabWidget* pages() const { return m_pages; }
    TLQDBGrid* grid(int page) const { return m_pageControls.at(page).grid; }
    QRadioButton* pendingButton(int page) const { return m_pageControls.at(page).pending; }
    QRadioButton* approvedButton(int page) const { return m_pageControls.at(page).approved; }
    QMenu* popupMenu() const { return m_menu; }
    QAction* openAction() const { return m_open; }

    void PrepareControls() override;
    void ShowStatus() override;
    void RefreshData() override;

    // The pop-up item's caption by the visible page and its filter.
    void suiPopupMenu1Popup();
    // Opens the current document of the visible page in its approval dialog (action 2 from
    // the pending list, 3 from the approved one); nothing on an empty list.
    void N1Click();
    // A page's filter follows its radio buttons.
    void filterClick(int page);

protected:
    void FormShow() override;
    // The expense sheets are shared with the expense window, which may have filtered them
    // its own way meanwhile: their page's filter comes back on activation and goes on close.
    void FormActivate() override;
    void FormClose() override;

private:
    struct PageControls
    {
        TLQDBGrid* grid = nullptr;
        QRadioButton* pending = nullptr;
        QRadioButton* approved = nullptr;
    };

    QWidget* buildPage(int page);
    void bindGrids();
    void openOrder(int page, int action);
    void openRecord(int page, int action);
    void openExpense(int action);

    TDM_ClientForm* m_client;
    std::unique_ptr<ReviewQueue> m_queue;
    QTabWidget* m_pages = nullptr;
    QList<PageControls> m_pageControls;
    QMenu* m_menu = nullptr;
    QAction* m_open = nullptr;
};
