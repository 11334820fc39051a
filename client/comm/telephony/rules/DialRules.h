#pragma once

#include <QString>

// The rules of the dialling, dial-pad, quick-dial and call-transfer dialogs, without the
// dialogs: what number goes to the switch, how the dialling countdown runs, and the checks
// of the numbers the user gives, each giving the message of the first failure or empty.
namespace DialRules {

// The number as the switch dials it: a number of more than 7 characters that does not
// begin with "0" goes out through the outside line, "9" in front.
QString OutsideLineNumber(const QString& number);

// The dialling dialog's caption and its countdown label.
QString DialCaption(const QString& number);
QString CountdownLabel(int seconds);

// The dialling dialog's countdown: shown at 5, one tick every 2 s. dialState is the
// client's state of the server's last answer (0 none, 1 refused: handset not lifted yet,
// 2 started), which a tick reads and resets.
class Countdown
{
public:
    static constexpr int kStart = 5;
    static constexpr int kTickMs = 2000;

    struct Tick
    {
        bool close = false;  // the dialog closes when the tick returns
        bool resend = false; // the dial request goes out again
        QString label;       // the label after the tick
    };

    Tick tick(int& dialState);
    int seconds() const { return m_seconds; }

private:
    int m_seconds = kStart;
};

// The dial pad's keys: a digit appends, "Back" removes the last character, "CE" empties.
QString PadKey(const QString& text, const QString& key);

// The dial pad's number.
QString CheckPadNumber(const QString& text);
// The quick dial's mobile number of the user named name.
QString CheckMobile(const QString& name, const QString& mobile);
// The call transfer's number.
QString CheckTransferNumber(const QString& text);

} // namespace DialRules
