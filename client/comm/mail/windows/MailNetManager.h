#pragma once

#include "Pop3Session.h"

#include <T_Set.h>

#include <QTimer>

#include <memory>

class QTreeWidget;

// "远程管理": the headers of every message in one account's POP3 mailbox, and deleting
// chosen ones there (carried out when the window closes and the connection QUITs). It
// works on the main thread; nothing here touches the stored mails.
class TMailNetManagerForm : public TT_SetForm
{
    Q_OBJECT

public:
    static constexpr int kKeepAliveMs = 5000;

    TMailNetManagerForm(const Pop3Account& account, const QString& address,
                        QWidget* parent = nullptr);
    ~TMailNetManagerForm() override;

    // Connects and lists the mailbox; false after the error dialog.
    bool Start();
    // DELE of every selected row, then the rows go; nothing goes when a DELE fails.
    void DeleteSelected();
    QTreeWidget* list() const { return m_list; }
    QTimer& keepAlive() { return m_keepAlive; }

protected:
    void FormClose() override;

private:
    void keepAliveTick();

    std::unique_ptr<Pop3Session> m_session;
    QString m_address;
    QTreeWidget* m_list;
    QTimer m_keepAlive;
    bool m_closed = false;
};
