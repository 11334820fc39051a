/*
 * Edits one plan or task directly in the current record of the plan data set. FormShow loads the
 * record, fills the widgets and decides what the user may change, then sets Ready. From then on
 * the handlers write type, review flag, priority, state and progress into the record at once,
 * while title, content, dates and class wait for SaveData. Handlers return early while Ready is
 * false, so loading and saving do not trigger them.
 */
#include "Set_MyOfficePlan.h"

#include "DM_MyOffice.h"
#include "OfficeFlags.h"
#include "OfficeSave.h"
#include "PlanBook.h"
#include "PlanRules.h"

#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <LQDateEdit.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using kestrel::DataSet;

namespace {
const QString kReviewRight = QStringLiteral("rotReviewrotPlan_WorkPlan");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

TSet_MyOfficePlanForm::TSet_MyOfficePlanForm(TDM_MyOfficeForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module)
{
    setObjectName(QStringLiteral("Set_MyOfficePlanForm"));
    buildLayout();
}

// The editor lives on the stack and exec() blocks, so it is gone when the caller goes on to
// refresh its lists.
void TSet_MyOfficePlanForm::Run(TDM_MyOfficeForm& module, int action, const QString& caption,
                                QWidget* parent)
{
    TSet_MyOfficePlanForm editor(module, parent);
    editor.ActionCode = action;
    editor.setWindowTitle(caption);
    editor.exec();
}

void TSet_MyOfficePlanForm::buildLayout()
{
    auto* columns = new QHBoxLayout(contentPanel());
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(LabelGap);
    m_title = new QLineEdit(contentPanel());
    m_title->setMinimumWidth(320);
    m_begin = new TLQDateEdit(contentPanel());
    m_end = new TLQDateEdit(contentPanel());
    m_state = new QComboBox(contentPanel());
    m_state->addItems(PlanRules::States());
    m_class = new QComboBox(contentPanel());
    m_class->addItems(m_module.plans().ClassNames());
    m_progress = new QSpinBox(contentPanel());
    // Steps of 25 take the arrows from 0 through 25, 50 and 75 to 100; other whole numbers can
    // still be typed.
    m_progress->setRange(-100, 100);
    m_progress->setSingleStep(25);
    m_content = new QPlainTextEdit(contentPanel());
    form->addRow(QStringLiteral("主题："), m_title);
    form->addRow(QStringLiteral("开始日期："), m_begin);
    form->addRow(QStringLiteral("结束日期："), m_end);
    form->addRow(QStringLiteral("状态："), m_state);
    form->addRow(QStringLiteral("类别："), m_class);
    form->addRow(QStringLiteral("已完成："), m_progress);
    form->addRow(m_content);
    columns->addLayout(form, 1);

    auto* options = new QGroupBox(QStringLiteral("选项"), contentPanel());
    auto* optionLayout = new QVBoxLayout(options);
    m_planForm = new QRadioButton(QStringLiteral("计划形式"), options);
    m_taskForm = new QRadioButton(QStringLiteral("任务形式"), options);
    m_taskForm->setChecked(true);
    m_notify = new QCheckBox(QStringLiteral("立即通知"), options);
    m_review = new QPushButton(QStringLiteral("审 核"), options);
    m_review->hide();
    m_review->setEnabled(false);
    m_memo = new QPushButton(QStringLiteral("添加到备忘"), options);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_planForm, m_taskForm, m_notify, m_review, m_memo})
        optionLayout->addWidget(w);
    optionLayout->addStretch();
    columns->addWidget(options);

    connect(m_state, &QComboBox::currentTextChanged, this, &TSet_MyOfficePlanForm::UpdatePlanState);
    connect(m_progress, &QSpinBox::valueChanged, this, &TSet_MyOfficePlanForm::UpdatePlanState);
    // Switching form toggles both radio buttons, one off and one on. Only the one turned on acts,
    // so the type is written once.
    connect(m_planForm, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            PlanFormClicked();
    });
    connect(m_taskForm, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            TaskFormClicked();
    });
    connect(m_notify, &QCheckBox::toggled, this, &TSet_MyOfficePlanForm::NotifyClicked);
    connect(m_review, &QPushButton::clicked, this, &TSet_MyOfficePlanForm::ReviewClicked);
    connect(m_memo, &QPushButton::clicked, this, [this] { m_module.NewMemo(m_title->text()); });
    resize(640, 420);
}

// Reads the type from the record, not from the radio buttons, so the record must be updated before
// this is asked.
bool TSet_MyOfficePlanForm::isTask() const
{
    return m_module.pmx_Plan_WorkPlan->value(u"Plan_WorkPlan_Type").toInt() == PlanRules::TypeTask;
}

void TSet_MyOfficePlanForm::FormShow()
{
    TT_SetForm::FormShow();
    // Loading happens on the first show only; a second load would overwrite what the user has
    // entered.
    if (m_started)
        return;
    m_started = true;
    TDM_ClientForm& client = m_module.client();
    m_module.plans().LoadPlan(ActionCode);
    loadFields();
    const DataSet& plan = *m_module.pmx_Plan_WorkPlan;
    const int type = plan.value(u"Plan_WorkPlan_Type").toInt();
    const bool approved = officeFlagOf(plan.value(u"Plan_WorkPlan_ReView"));
    const bool alloted = officeFlagOf(plan.value(u"Plan_WorkPlan_Alloted"));
    const QString owner = plan.text(u"User_Sale_Man_ID");
    // A record without an owner counts as the user's own.
    const bool mine = owner.isEmpty() || owner == client.CurrentUserID;
    m_notify->setChecked(plan.value(u"Plan_WorkPlan_Priority").toInt() != PlanRules::PriorityQuiet);
    m_planForm->setChecked(type == PlanRules::TypePlan);
    // The radio buttons exclude each other, so the later call wins: an approved plan is first
    // checked as plan form, then ends up shown as task form.
    m_taskForm->setChecked(type != PlanRules::TypePlan || approved);
    // Review is offered only for somebody else's unapproved plan, and only with the review right.
    // SaveData later takes the visible button as the sign of a review.
    if (type == PlanRules::TypePlan && !approved && !mine &&
        client.UserHasRight(client.CurrentUserID, kReviewRight, 1, 0)) {
        m_review->show();
        m_review->setEnabled(true);
    }
    if ((approved && type == PlanRules::TypePlan) || alloted) {
        m_planForm->setEnabled(false);
        m_taskForm->setEnabled(false);
    }
    // Viewing applies to existing records only: the user's own plan once approved, or a task that
    // belongs to someone else. The progress box stays enabled, so a person working on another's
    // task can still report 50, for example.
    ViewMode = ActionCode == SetFormProtocol::ActionEdit &&
               ((type == PlanRules::TypePlan && mine && approved) ||
                (type == PlanRules::TypeTask && !mine));
    if (ViewMode) {
        setWindowTitle(PlanRules::ViewCaption);
        for (QLineEdit* edit : {static_cast<QLineEdit*>(m_title)})
            edit->setReadOnly(true);
        m_begin->setEnabled(false);
        m_end->setEnabled(false);
        m_content->setReadOnly(true);
        m_state->setEnabled(false);
        m_class->setEnabled(false);
        m_notify->setEnabled(false);
    }
    Ready = true;
}

void TSet_MyOfficePlanForm::loadFields()
{
    const DataSet& plan = *m_module.pmx_Plan_WorkPlan;
    // Setting these two widgets would otherwise call UpdatePlanState; the blockers keep loading
    // silent whatever Ready says.
    const QSignalBlocker quietState(m_state);
    const QSignalBlocker quietSpin(m_progress);
    m_title->setText(plan.text(u"Plan_WorkPlan_Title"));
    m_content->setPlainText(plan.text(u"Plan_WorkPlan_Content"));
    m_begin->setDateValue(QDate::fromString(plan.text(u"Plan_WorkPlan_BeginTime"), kDateFormat));
    m_end->setDateValue(QDate::fromString(plan.text(u"Plan_WorkPlan_EndTime"), kDateFormat));
    // A state or class missing from its list gives index -1, which leaves the box without a
    // selection.
    m_state->setCurrentIndex(m_state->findText(plan.text(u"Plan_WorkPlan_State")));
    m_class->setCurrentIndex(m_class->findText(plan.text(u"Plan_WorkPlan_Class_Name")));
    m_progress->setValue(plan.value(u"Plan_WorkPlan_Progress").toInt());
}

void TSet_MyOfficePlanForm::storeFields()
{
    DataSet& plan = *m_module.pmx_Plan_WorkPlan;
    auto date = [](const TLQDateEdit* edit) {
        const QDate value = edit->dateValue();
        // An empty or invalid date is stored as a null value, not as an empty string.
        return value.isValid() ? QVariant(value.toString(kDateFormat)) : QVariant();
    };
    plan.setValue(u"Plan_WorkPlan_Title", m_title->text().trimmed());
    plan.setValue(u"Plan_WorkPlan_Content", m_content->toPlainText());
    plan.setValue(u"Plan_WorkPlan_BeginTime", date(m_begin));
    plan.setValue(u"Plan_WorkPlan_EndTime", date(m_end));
    plan.setValue(u"Plan_WorkPlan_State", m_state->currentText());
    plan.setValue(u"Plan_WorkPlan_Class_Name", m_class->currentText());
    plan.setValue(u"Plan_WorkPlan_Progress", m_progress->value());
}

// Keeps state and progress in agreement after either one changes. PlanRules decides from both; if
// its answer does not apply, nothing is touched.
void TSet_MyOfficePlanForm::UpdatePlanState()
{
    if (!Ready)
        return;
    const PlanRules::PlanState state =
        PlanRules::UpdatePlanState(isTask(), m_progress->text(), m_state->currentText());
    if (!state.applies)
        return;
    if (!state.message.isEmpty())
        ClientDialogs::MessageDialog(state.message);
    // Blocked because setting either widget would call this method again. The blockers start after
    // the message, once the final values are known.
    const QSignalBlocker quietState(m_state);
    const QSignalBlocker quietSpin(m_progress);
    m_progress->setValue(state.progress);
    m_state->setCurrentIndex(m_state->findText(state.state));
    DataSet& plan = *m_module.pmx_Plan_WorkPlan;
    plan.setValue(u"Plan_WorkPlan_State", m_state->currentText());
    plan.setValue(u"Plan_WorkPlan_Progress", state.progress);
}

void TSet_MyOfficePlanForm::PlanFormClicked()
{
    if (!Ready)
        return;
    // The type is written before UpdatePlanState, which reads it back through isTask(). Plan form
    // also clears the review flag, while task form sets it.
    m_module.pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_Type", PlanRules::TypePlan);
    m_module.pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_ReView", 0);
    UpdatePlanState();
}

void TSet_MyOfficePlanForm::TaskFormClicked()
{
    if (!Ready)
        return;
    m_module.pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_Type", PlanRules::TypeTask);
    m_module.pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_ReView", 1);
    UpdatePlanState();
}

void TSet_MyOfficePlanForm::NotifyClicked()
{
    if (!Ready)
        return;
    m_module.pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_Priority", m_notify->isChecked()
                                                                        ? PlanRules::PriorityNotify
                                                                        : PlanRules::PriorityQuiet);
}

void TSet_MyOfficePlanForm::ReviewClicked()
{
    if (!Ready)
        return;
    // The button's text holds the state: the first click sets the flag to 1 and offers to undo it,
    // the next sets 0 again. The literal must match the one in buildLayout, space included.
    const bool approve = m_review->text() == QStringLiteral("审 核");
    m_module.pmx_Plan_WorkPlan->setValue(u"Plan_WorkPlan_ReView", approve ? 1 : 0);
    m_review->setText(approve ? QStringLiteral("取消审核") : QStringLiteral("审 核"));
}

bool TSet_MyOfficePlanForm::CheckData()
{
    // Checks the widgets and not the record, because title, dates and class have not been stored
    // yet at this point.
    const QString problem =
        PlanRules::CheckPlan({m_title->text(), m_state->currentText(), m_class->currentText(),
                              m_begin->dateValue(), m_end->dateValue()},
                             m_module.plans().ClassNames());
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TSet_MyOfficePlanForm::SaveData()
{
    Ready = false;
    DataSet& plan = *m_module.pmx_Plan_WorkPlan;
    OfficeSave::editAgain(plan);
    const QString owner = plan.text(u"User_Sale_Man_ID");
    const bool mine = owner.isEmpty() || owner == m_module.client().CurrentUserID;
    // isHidden() reports the button's own setting, so the answer does not depend on whether the
    // dialog is on screen.
    const bool reviewing = !m_review->isHidden();
    // True when a reviewer saves another user's plan with the flag set. If the approval was
    // clicked and then undone, the flag is 0 and the save is an ordinary one.
    const bool asApproval = ActionCode == SetFormProtocol::ActionEdit && !mine && reviewing &&
                            officeFlagOf(plan.value(u"Plan_WorkPlan_ReView"));
    if (!ViewMode)
        storeFields();
    else
        plan.setValue(u"Plan_WorkPlan_Progress", m_progress->value());
    // The title is read-only just in view mode, so this is true for an editable record opened
    // without the review button, such as a new task, and false for a reviewer.
    const bool becomesMine = !reviewing && !m_title->isReadOnly();
    Saved = m_module.plans().SavePlan(asApproval, becomesMine);
}

// The handlers may already have changed the record while the dialog was open, so cancelling has to
// go through PlanBook and not merely close the window.
void TSet_MyOfficePlanForm::CancelData()
{
    Ready = false;
    m_module.plans().CancelPlan();
}
