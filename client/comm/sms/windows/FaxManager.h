#pragma once

#include "ServiceLogWindow.h"

#include <QUrl>

#include <functional>

class QAction;

// "传真管理": the fax log, the fax account and its provider's account pages, and sending.
class TFaxManagerForm : public ServiceLogWindow
{
    Q_OBJECT

public:
    explicit TFaxManagerForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    QAction* newAction() const { return m_new; }
    QAction* accountAction() const { return m_account; }
    QAction* pagesAction() const { return m_pages; }

    void NewClick();     // "新建"
    void AccountClick(); // "设置帐号"
    void PagesClick();   // "帐号管理"

    // How a provider's page is opened (the system's browser; tests replace it).
    static inline std::function<void(const QUrl& page)> OpenPage;

private:
    QAction* m_new;
    QAction* m_account;
    QAction* m_pages;
};
