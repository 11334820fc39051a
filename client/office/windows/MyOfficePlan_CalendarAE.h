#pragma once

#include "DM_MyOffice.h"

#include <DataSetFieldAccess.h>
#include <T_Set.h>

#include <memory>

class QAudioOutput;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMediaPlayer;
class QPlainTextEdit;
class QPushButton;
class TLQDateEdit;

// The memo editor: a new memo with its openers' presets (action 0) or the current memo of
// pmx_Plan_Calendar (action 1), with its repeat kind, time, alarm and alarm sound.
class TMyOfficePlan_CalendarAEForm : public TT_SetForm
{
    Q_OBJECT

public:
    TMyOfficePlan_CalendarAEForm(TDM_MyOfficeForm& module, const MemoRequest& request,
                                 QWidget* parent = nullptr);
    ~TMyOfficePlan_CalendarAEForm() override;

    // Runs the editor modally for request (the module's memo editor).
    static void Run(TDM_MyOfficeForm& module, const MemoRequest& request);
    // The customer windows' opener: a new memo of the customer at when's date.
    static void NewCustomerMemo(TDM_MyOfficeForm& module, const QString& custId,
                                const QString& custName, const QDateTime& when);

    bool Saved = false;

    TLQDateEdit* dateEdit() const { return m_date; }
    QComboBox* kindBox() const { return m_kind; }
    QPlainTextEdit* contentsBox() const { return m_contents; }
    QLineEdit* timeEdit() const { return m_time; }
    QCheckBox* alarmBox() const { return m_alarm; }
    QCheckBox* soundBox() const { return m_sound; }
    QLineEdit* soundPath() const { return m_path; }
    QPushButton* browseButton() const { return m_browse; }
    QPushButton* listenButton() const { return m_listen; }

    void LoadMemo();
    void LoadReminder();

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    void buildLayout();
    void alarmClicked(bool checked);
    void soundClicked(bool checked);
    void applyReminder(const CalendarRules::ReminderState& state, bool withSoundBox);
    void browse();
    void listen();
    void stopPlaying();

    TDM_MyOfficeForm& m_module;
    MemoRequest m_request;
    bool m_started = false;
    TLQDateEdit* m_date = nullptr;
    QComboBox* m_kind = nullptr;
    QPlainTextEdit* m_contents = nullptr;
    QLineEdit* m_time = nullptr;
    QCheckBox* m_alarm = nullptr;
    QCheckBox* m_sound = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_listen = nullptr;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    std::unique_ptr<DataSetFieldAccess> m_binding;
};
