/*
 * Runs the modal edit dialog's ways of ending through one SetFormProtocol. The OK button reaches
 * it by Confirm, and Cancel, accept, reject and done reach it by close. The protocol calls back
 * through ISetFormSteps, and finishClose then does the real Qt close with m_finishing set, which
 * is how done tells the two passes apart. Showing the dialog reopens the protocol and arms a new
 * input snapshot.
 */
#include "T_Set.h"

#include "ClientDialogs.h"
#include "KestrelApplication.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TT_SetForm::TT_SetForm(QWidget* parent) : TT_RootForm(parent)
{
    setWindowTitle(QStringLiteral("模式窗口模板"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("contentPanel"));
    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("bottomPanel"));
    layout->addWidget(m_content, 1);
    layout->addWidget(m_bottom);

    auto* buttons = new QHBoxLayout(m_bottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_ok = new QPushButton(QStringLiteral("确 定"), m_bottom);
    m_ok->setObjectName(QStringLiteral("suiButton1"));
    m_cancel = new QPushButton(QStringLiteral("取 消"), m_bottom);
    m_cancel->setObjectName(QStringLiteral("suiButton2"));
    // Enter moves between fields; a click, Ctrl+Enter or Enter in a password box confirms.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    connect(m_ok, &QPushButton::clicked, this, &TT_SetForm::suiButton1Click);
    connect(m_cancel, &QPushButton::clicked, this, &TT_SetForm::suiButton2Click);
    // Return on the main keyboard and Enter on the keypad are different keys to Qt, so each needs
    // its own shortcut.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &TT_SetForm::confirmByKey);
    }
}

void TT_SetForm::Confirm()
{
    m_protocol.confirm();
}

// isVisibleTo asks about the button relative to the dialog, so the dialog's own hidden state is
// tested separately.
bool TT_SetForm::okAvailable() const
{
    return m_ok->isVisibleTo(this) && m_ok->isEnabled() && !isHidden();
}

void TT_SetForm::confirmByKey()
{
    if (okAvailable()) {
        // Going through click() keeps OkWanted and the exception guard in the path.
        m_ok->click();
    }
}

QString TT_SetForm::discardQuestion()
{
    return QStringLiteral("所做的修改尚未保存，确实要放弃修改吗？");
}

// Only the Esc key asks; the Cancel button closes without a question.
void TT_SetForm::cancelByKey()
{
    if (HasChanges() && !ClientDialogs::QuestionDialog(discardQuestion())) {
        return;
    }
    m_cancel->click();
}

void TT_SetForm::keyPressEvent(QKeyEvent* event)
{
    // Taken before QDialog sees it, whose own Esc handling would reject without asking.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        cancelByKey();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ControlModifier) && isPasswordBox(focusWidget())) {
        event->accept();
        confirmByKey();
        return;
    }
    TT_RootForm::keyPressEvent(event);
}

// Moves only horizontally: an anchor at x 20, 80 wide, with gap 10 puts the control at x 110.
void TT_SetForm::PlaceRightOf(QWidget* anchor, QWidget* control, int gap)
{
    control->move(anchor->x() + anchor->width() + gap, control->y());
}

void TT_SetForm::suiButton1Click()
{
    // The failure is the user's to read; it must not travel through Qt's own frames.
    KestrelApplication::guard([this] {
        if (OkWanted())
            Confirm();
    });
}

void TT_SetForm::suiButton2Click()
{
    m_protocol.close(false);
}

// A call from outside goes to the protocol, and the nested call from finishClose goes to the base.
// Once the protocol is closed, further calls do nothing, so a close cannot run twice.
void TT_SetForm::done(int result)
{
    if (m_finishing) {
        TT_RootForm::done(result);
    } else if (!m_protocol.isClosed()) {
        m_protocol.close(result == QDialog::Accepted);
    }
}

void TT_SetForm::reject()
{
    done(QDialog::Rejected);
}

void TT_SetForm::accept()
{
    done(QDialog::Accepted);
}

void TT_SetForm::showEvent(QShowEvent* event)
{
    m_protocol.reopen();
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // must not replace the snapshot.
    if (!event->spontaneous()) {
        m_snapshot.takeAtFirstInput(this);
    }
    TT_RootForm::showEvent(event);
}

void TT_SetForm::finishClose(bool accepted)
{
    m_snapshot.clear();
    m_finishing = true;
    TT_RootForm::done(accepted ? QDialog::Accepted : QDialog::Rejected);
    m_finishing = false;
}

void TT_SetForm::reportError(const QString& text)
{
    ClientDialogs::ErrorDialog(text);
}
