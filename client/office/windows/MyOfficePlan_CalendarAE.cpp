/*
 * Edits one memo in a modal dialog and lets the user try out its alarm sound. The constructor only
 * builds the controls; the first FormShow has the module load the record and then fills them, with
 * LoadReminder after LoadMemo. The date edit is bound to the record's field, while the other
 * values are gathered into MemoValues and given to SaveMemo. The reminder controls follow the
 * states that CalendarRules returns for each click, and CalendarRules also judges the input in
 * CheckData.
 */
#include "MyOfficePlan_CalendarAE.h"

#include <ClientDialogs.h>
#include <DataSet.h>
#include <LQDateEdit.h>

#include <QAudioOutput>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

using kestrel::DataSet;

namespace {
// The caption of the listen button doubles as the playing state: listen() treats a click as a stop
// when the caption equals kStop, so this text must be set and compared through the constant.
const QString kListen = QStringLiteral("试听");
const QString kStop = QStringLiteral("停止");
const QString kSoundError = QStringLiteral("声音文件出错，请正确选择声音文件");
} // namespace

TMyOfficePlan_CalendarAEForm::TMyOfficePlan_CalendarAEForm(TDM_MyOfficeForm& module,
                                                           const MemoRequest& request,
                                                           QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_request(request)
{
    setObjectName(QStringLiteral("MyOfficePlan_CalendarAEForm"));
    setWindowTitle(request.caption);
    ActionCode = request.action;
    buildLayout();
}

TMyOfficePlan_CalendarAEForm::~TMyOfficePlan_CalendarAEForm()
{
    // m_binding is destroyed before the base class deletes the child widgets, so the date edit has
    // to let go of it while it still exists.
    m_date->unbind();
}

void TMyOfficePlan_CalendarAEForm::buildLayout()
{
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    m_date = new TLQDateEdit(contentPanel());
    form->addRow(QStringLiteral("日期："), m_date);
    m_kind = new QComboBox(contentPanel());
    m_kind->addItems(CalendarRules::repeatKinds());
    form->addRow(QStringLiteral("重复："), m_kind);
    m_contents = new QPlainTextEdit(contentPanel());
    m_contents->setMinimumSize(320, 110);
    form->addRow(QStringLiteral("内容："), m_contents);

    auto* panel = new QGroupBox(contentPanel());
    auto* grid = new QFormLayout(panel);
    auto* timeRow = new QHBoxLayout;
    m_time = new QLineEdit(panel);
    // The first hour digit may stay blank and the other five are required; blanks show as
    // underscores.
    m_time->setInputMask(QStringLiteral("09:99:99;_"));
    m_time->setMaxLength(8);
    m_time->setFixedWidth(80);
    m_time->setReadOnly(true);
    m_alarm = new QCheckBox(QStringLiteral("时间到了提醒我"), panel);
    m_sound = new QCheckBox(QStringLiteral("闹钟提醒"), panel);
    m_sound->setEnabled(false);
    timeRow->addWidget(m_time);
    timeRow->addWidget(m_alarm);
    timeRow->addWidget(m_sound);
    timeRow->addStretch();
    grid->addRow(QStringLiteral("时间："), timeRow);
    auto* soundRow = new QHBoxLayout;
    m_path = new QLineEdit(panel);
    m_browse = new QPushButton(QStringLiteral("..."), panel);
    m_browse->setFixedWidth(28);
    m_listen = new QPushButton(QStringLiteral("试 听"), panel);
    for (QWidget* w : {static_cast<QWidget*>(m_path), static_cast<QWidget*>(m_browse),
                       static_cast<QWidget*>(m_listen)})
        w->setEnabled(false);
    soundRow->addWidget(m_path);
    soundRow->addWidget(m_browse);
    soundRow->addWidget(m_listen);
    grid->addRow(QStringLiteral("声音文件:"), soundRow);
    form->addRow(panel);

    // clicked, unlike toggled, comes only from the user. The setChecked calls made while loading
    // thus do not run these handlers, which could clear the path just loaded.
    connect(m_alarm, &QCheckBox::clicked, this, &TMyOfficePlan_CalendarAEForm::alarmClicked);
    connect(m_sound, &QCheckBox::clicked, this, &TMyOfficePlan_CalendarAEForm::soundClicked);
    connect(m_browse, &QPushButton::clicked, this, &TMyOfficePlan_CalendarAEForm::browse);
    connect(m_listen, &QPushButton::clicked, this, &TMyOfficePlan_CalendarAEForm::listen);
}

void TMyOfficePlan_CalendarAEForm::Run(TDM_MyOfficeForm& module, const MemoRequest& request)
{
    TMyOfficePlan_CalendarAEForm editor(module, request);
    editor.exec();
}

void TMyOfficePlan_CalendarAEForm::NewCustomerMemo(TDM_MyOfficeForm& module, const QString& custId,
                                                   const QString& custName, const QDateTime& when)
{
    module.NewCustomerMemo(custId, custName, when);
}

void TMyOfficePlan_CalendarAEForm::FormShow()
{
    TT_SetForm::FormShow();
    // A dialog can be shown more than once; loading again would overwrite what the user has typed.
    if (m_started)
        return;
    m_started = true;
    LoadMemo();
    LoadReminder();
}

void TMyOfficePlan_CalendarAEForm::LoadMemo()
{
    if (!m_module.LoadMemo(m_request))
        return;
    DataSet& memos = *m_module.pmx_Plan_Calendar;
    // A stored kind that is not in the list gives index -1, which leaves the box without a
    // selection and its text empty.
    m_kind->setCurrentIndex(m_kind->findText(memos.text(u"Calendar_Calendar_Week")));
    m_contents->setPlainText(memos.text(u"Calendar_Contents"));
    // A new memo takes its proposed time from the module instead of the record. If the record
    // already carries an alarm, LoadReminder then replaces it with the record's time.
    if (m_request.action == SetFormProtocol::ActionNew) {
        m_time->setText(m_module.NewMemoTime());
    } else {
        m_time->setText(memos.text(u"Calendar_Time"));
        m_alarm->setChecked(memos.value(u"Calendar_Alarm").toInt() != 0);
        m_time->setReadOnly(!m_alarm->isChecked());
    }
    // The field access must exist before BindField receives its bare pointer, and it must live
    // until unbind. SaveData does not put the date into MemoValues, since the date goes through
    // this binding.
    m_binding = std::make_unique<DataSetFieldAccess>(&memos);
    m_date->BindField(m_binding.get(), QStringLiteral("Calendar_Date"), false);
}

void TMyOfficePlan_CalendarAEForm::LoadReminder()
{
    DataSet& memos = *m_module.pmx_Plan_Calendar;
    if (memos.value(u"Calendar_Alarm").toInt() == 0)
        return;
    m_time->setText(memos.text(u"Calendar_Time"));
    m_time->setReadOnly(false);
    m_sound->setEnabled(true);
    const QString music = memos.text(u"Calendar_Alarm_Music");
    if (music.isEmpty())
        return;
    // A stored sound can be listened to at once, while the path and browse controls stay disabled
    // as built until applyReminder enables them.
    m_sound->setEnabled(false);
    m_sound->setChecked(true);
    m_listen->setEnabled(true);
    m_path->setText(music);
}

// Puts a state from CalendarRules into the controls. A click on the alarm box passes withSoundBox
// true and also sets the time edit and the sound box; a click on the sound box passes false, so
// the user's own tick and the time edit are left as they are. Playback stops in both cases, as the
// path may just have been cleared.
void TMyOfficePlan_CalendarAEForm::applyReminder(const CalendarRules::ReminderState& state,
                                                 bool withSoundBox)
{
    if (withSoundBox) {
        m_time->setReadOnly(state.timeReadOnly);
        m_sound->setEnabled(state.soundBoxEnabled);
        m_sound->setChecked(state.soundChecked);
    }
    m_path->setEnabled(state.soundControlsEnabled);
    m_browse->setEnabled(state.soundControlsEnabled);
    m_listen->setEnabled(state.soundControlsEnabled);
    if (state.clearPath)
        m_path->clear();
    stopPlaying();
}

void TMyOfficePlan_CalendarAEForm::alarmClicked(bool checked)
{
    applyReminder(CalendarRules::AlarmToggled(checked), true);
}

void TMyOfficePlan_CalendarAEForm::soundClicked(bool checked)
{
    applyReminder(CalendarRules::SoundToggled(checked), false);
}

void TMyOfficePlan_CalendarAEForm::browse()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), m_path->text(),
        QStringLiteral("MP3 (*.mp3);;WAV (*.wav);;WMV (*.wmv);;ASF (*.ASF *.asf);;"
                       "WMA (*.WMA *.wma)"));
    // A cancelled file dialog returns an empty path, and the earlier choice is kept.
    if (!path.isEmpty())
        m_path->setText(path);
}

// One button starts and stops the sound. The stop test comes before the file test, so playback can
// be stopped even if the file has vanished meanwhile.
void TMyOfficePlan_CalendarAEForm::listen()
{
    if (m_path->text().isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("请选择声音文件再播放！"));
        return;
    }
    if (m_listen->text() == kStop) {
        stopPlaying();
        return;
    }
    if (!QFile::exists(m_path->text())) {
        ClientDialogs::MessageDialog(kSoundError);
        return;
    }
    // The player is made on first use and kept, so the error handler is connected once and a
    // failure gives one message, not one for each earlier click.
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this] {
            // Stops first, so the button already offers listening again while the message box is
            // open.
            stopPlaying();
            ClientDialogs::MessageDialog(kSoundError);
        });
    }
    m_player->setSource(QUrl::fromLocalFile(m_path->text()));
    m_player->play();
    m_listen->setText(kStop);
}

// May be called before anything was played: the player is then null and only the caption is set.
void TMyOfficePlan_CalendarAEForm::stopPlaying()
{
    if (m_player)
        m_player->stop();
    m_listen->setText(kListen);
}

bool TMyOfficePlan_CalendarAEForm::CheckData()
{
    CalendarRules::MemoInput input;
    input.kind = m_kind->currentText();
    input.contents = m_contents->toPlainText();
    // A cleared date edit is passed on as empty text, so the rules can tell "no date" from
    // whatever date the control still holds.
    input.date = m_date->isCleared() ? QString() : m_date->date().toString(DateFormat);
    input.time = m_time->text();
    input.soundChecked = m_sound->isChecked();
    // A path of blanks counts as no choice, while the existence test uses the text exactly as
    // typed.
    input.soundChosen = !m_path->text().trimmed().isEmpty();
    input.soundFileExists = QFile::exists(m_path->text());
    const QString problem = CalendarRules::CheckMemo(input);
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TMyOfficePlan_CalendarAEForm::SaveData()
{
    stopPlaying();
    MemoValues values;
    values.kind = m_kind->currentText();
    values.contents = m_contents->toPlainText();
    values.time = m_time->text();
    values.alarm = m_alarm->isChecked();
    values.soundChecked = m_sound->isChecked();
    values.soundPath = m_path->text();
    Saved = m_module.SaveMemo(values);
}

void TMyOfficePlan_CalendarAEForm::CancelData()
{
    stopPlaying();
    // The date edit is detached before the module drops the edit, so it is no longer tied to the
    // record at that moment.
    m_date->unbind();
    m_module.CancelMemo();
}
