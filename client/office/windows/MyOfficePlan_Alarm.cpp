/*
 * Shows one due memo in a modal dialog and starts its sound while the dialog is still being built.
 * The constructor finds the memo by id in the module's data set and fills the text box from it.
 * SaveData and CancelData both stop the player, but only SaveData passes the edited text on
 * through ConfirmAlarm.
 */
#include "MyOfficePlan_Alarm.h"

#include "DM_MyOffice.h"

#include <DataSet.h>

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TMyOfficePlan_AlarmForm::TMyOfficePlan_AlarmForm(TDM_MyOfficeForm& module, const QString& memoId,
                                                 QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_memoId(memoId)
{
    setObjectName(QStringLiteral("MyOfficePlan_AlarmForm"));
    setWindowTitle(QStringLiteral("日程备忘"));
    ActionCode = SetFormProtocol::ActionEdit;
    cancelButton()->hide();
    auto* layout = new QVBoxLayout(contentPanel());
    m_contents = new QPlainTextEdit(contentPanel());
    m_contents->setMinimumSize(340, 150);
    layout->addWidget(m_contents);
    const kestrel::DataSet& memos = *module.pmx_Plan_Calendar;
    const int row = memos.findRow({QStringLiteral("Calendar_ID")}, {memoId});
    // A negative row means the id was not found; no player is then created.
    if (row >= 0) {
        const kestrel::RecordRef memo = memos.record(row);
        m_contents->setPlainText(memo.text(u"Calendar_Contents"));
        play(memo.text(u"Calendar_Alarm_Music"));
    }
}

void TMyOfficePlan_AlarmForm::Run(TDM_MyOfficeForm& module, const QString& memoId)
{
    TMyOfficePlan_AlarmForm alarm(module, memoId);
    alarm.exec();
}

// Sound is a courtesy: a file that is gone or does not play leaves the alarm silent.
void TMyOfficePlan_AlarmForm::play(const QString& path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return;
    // Both objects are children of the dialog and go with it. They exist only once a file was
    // found, so every other use of m_player tests it for null first.
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    m_player->setAudioOutput(m_output);
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
}

bool TMyOfficePlan_AlarmForm::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void TMyOfficePlan_AlarmForm::SaveData()
{
    if (m_player)
        m_player->stop();
    Saved = m_module.ConfirmAlarm(m_memoId, m_contents->toPlainText());
}

void TMyOfficePlan_AlarmForm::CancelData()
{
    if (m_player)
        m_player->stop();
}
