#pragma once

#include <DialRules.h>
#include <T_Set.h>

class QLabel;
class QTimer;
class TDM_ClientForm;

// "正在呼叫......": has the server dial PhoneNumber from the user's own extension and waits
// for the handset to be lifted. The server's answer reaches it only through the client's
// DialState, which each countdown tick reads; without an answer the dialog closes by itself.
class TSet_DialPhoneForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_DialPhoneForm(TDM_ClientForm& client, QWidget* parent = nullptr);

    QString PhoneNumber;
    int Countdown = DialRules::Countdown::kStart;

    // Opens the dialog modally on number (action code 1).
    static void DialPhone(TDM_ClientForm& client, QWidget* parent, const QString& number);

    // One countdown tick (the timer's); tests call it in place of waiting for the timer.
    void Timer1Timer();

    QLabel* countdownLabel() const { return m_label; }
    QTimer* timer() const { return m_timer; }

protected:
    void FormShow() override;

private:
    void sendDialRequest();

    TDM_ClientForm& m_client;
    DialRules::Countdown m_countdown;
    QLabel* m_label = nullptr;
    QTimer* m_timer = nullptr;
    bool m_started = false;
};
