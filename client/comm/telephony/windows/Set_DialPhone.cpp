/*
 * Asks the server to dial a number and counts down while waiting for the outcome. FormShow sends
 * the first request and starts the timer; each tick then gives the client's DialState to the
 * countdown, whose answer says whether to send again, close the dialog or show a new label.
 * PhoneNumber has to be set before the dialog is shown.
 */
#include "Set_DialPhone.h"

#include <DM_Client.h>
#include <TelephonyDatagram.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tel = kestrel::telephony;

TSet_DialPhoneForm::TSet_DialPhoneForm(TDM_ClientForm& client, QWidget* parent)
    : TT_SetForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("Set_DialPhoneForm"));
    setWindowTitle(QStringLiteral("正在呼叫......"));
    auto* layout = new QVBoxLayout(contentPanel());
    m_label = new QLabel(DialRules::CountdownLabel(DialRules::Countdown::kStart), contentPanel());
    m_label->setMinimumWidth(260);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    okButton()->hide();
    m_timer = new QTimer(this);
    m_timer->setInterval(DialRules::Countdown::kTickMs);
    connect(m_timer, &QTimer::timeout, this, &TSet_DialPhoneForm::Timer1Timer);
}

void TSet_DialPhoneForm::DialPhone(TDM_ClientForm& client, QWidget* parent, const QString& number)
{
    TSet_DialPhoneForm dialog(client, parent);
    dialog.PhoneNumber = number;
    dialog.ActionCode = 1;
    dialog.exec();
}

void TSet_DialPhoneForm::FormShow()
{
    TT_SetForm::FormShow();
    // A second pass would restart the countdown and send another dial request.
    if (m_started)
        return;
    m_started = true;
    setWindowTitle(DialRules::DialCaption(PhoneNumber));
    m_countdown = DialRules::Countdown();
    Countdown = m_countdown.seconds();
    m_label->setText(DialRules::CountdownLabel(Countdown));
    m_timer->start();
    // Reset before the request goes out, so that a state left by an earlier call is not taken for
    // the answer to this one.
    m_client.DialState = 0;
    sendDialRequest();
}

void TSet_DialPhoneForm::sendDialRequest()
{
    tel::TelCallRecord record;
    // Worked out anew for each request from the unchanged PhoneNumber, so a resend does not
    // convert a number already converted.
    record.phone = DialRules::OutsideLineNumber(PhoneNumber);
    record.extension = m_client.OwnExtension;
    m_client.SendTelephonyDatagram(tel::callDatagram(tel::DialRequest, record));
}

void TSet_DialPhoneForm::Timer1Timer()
{
    // The timer rests while a tick is handled and starts again only if the dialog stays open, so
    // ticks cannot overlap and none follows the closing.
    m_timer->stop();
    const DialRules::Countdown::Tick tick = m_countdown.tick(m_client.DialState);
    if (tick.resend)
        sendDialRequest();
    Countdown = m_countdown.seconds();
    if (tick.close) {
        reject();
        return;
    }
    m_timer->start();
    m_label->setText(tick.label);
}
