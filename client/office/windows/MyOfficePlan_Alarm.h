#pragma once

#include <T_Set.h>

class QAudioOutput;
class QMediaPlayer;
class QPlainTextEdit;
class TDM_MyOfficeForm;

// The alarm of a due memo: shows its contents (editable) and plays its sound; OK marks it
// done, the close box leaves it to ring again.
class TMyOfficePlan_AlarmForm : public TT_SetForm
{
    Q_OBJECT

public:
    TMyOfficePlan_AlarmForm(TDM_MyOfficeForm& module, const QString& memoId,
                            QWidget* parent = nullptr);

    // Runs the alarm modally (the module's alarm window).
    static void Run(TDM_MyOfficeForm& module, const QString& memoId);

    QPlainTextEdit* contentsBox() const { return m_contents; }
    bool isPlaying() const;
    bool Saved = false;

protected:
    void SaveData() override;
    void CancelData() override;

private:
    void play(const QString& path);

    TDM_MyOfficeForm& m_module;
    QString m_memoId;
    QPlainTextEdit* m_contents = nullptr;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
};
