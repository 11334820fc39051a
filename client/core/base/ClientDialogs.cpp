/*
 * Sends each message through show, which hands it to the installed presenter or else builds a
 * modal message box and waits for the answer. The named dialog functions only choose the kind. The
 * presenter lives in one slot for the whole process, without a lock.
 */
#include "ClientDialogs.h"

#include "ClientCoreLog.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A local static exists from its first use, whatever the initialization order of other units; the
// reference lets setPresenter replace the content.
ClientDialogs::Presenter& presenterSlot()
{
    static ClientDialogs::Presenter presenter;
    return presenter;
}

QMessageBox::Icon iconOf(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Warning:
        return QMessageBox::Warning;
    case DialogKind::Information:
        return QMessageBox::Information;
    case DialogKind::Error:
        return QMessageBox::Critical;
    // Leaves the switch for the final return, so a question carries no icon.
    case DialogKind::Question:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QString ClientDialogs::caption(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Warning:
        return QStringLiteral("警告");
    case DialogKind::Information:
        return QStringLiteral("提示");
    case DialogKind::Error:
        return QStringLiteral("错误");
    case DialogKind::Question:
        break;
    }
    return QStringLiteral("询问");
}

std::unique_ptr<QMessageBox> ClientDialogs::build(DialogKind kind, const QString& text,
                                                  QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(caption(kind));
    box->setIcon(iconOf(kind));
    box->setText(text);
    box->setObjectName(QStringLiteral("ClientMessageDialog"));
    if (kind == DialogKind::Question) {
        QPushButton* yes = box->addButton(QStringLiteral("是"), QMessageBox::AcceptRole);
        QPushButton* no = box->addButton(QStringLiteral("否"), QMessageBox::RejectRole);
        box->setDefaultButton(yes);
        // Escape or closing the window therefore answers 否.
        box->setEscapeButton(no);
    } else {
        QPushButton* ok = box->addButton(QStringLiteral("确 定"), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
        // With a single button, Escape also counts as accepting, so show returns true for it.
        box->setEscapeButton(ok);
    }
    return box;
}

bool ClientDialogs::show(DialogKind kind, const QString& text)
{
    // A presenter takes over completely: no window opens and errors are not logged here.
    if (presenterSlot()) {
        return presenterSlot()(kind, text);
    }
    if (kind == DialogKind::Error) {
        qCWarning(lcClientCore).noquote() << "error dialog:" << text;
    }
    auto box = build(kind, text);
    box->exec();
    // With custom buttons the return value of exec is opaque, so the role of the clicked button
    // decides.
    return box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
}

void ClientDialogs::WarnDialog(const QString& text)
{
    show(DialogKind::Warning, text);
}

void ClientDialogs::MessageDialog(const QString& text)
{
    show(DialogKind::Information, text);
}

void ClientDialogs::ErrorDialog(const QString& text)
{
    show(DialogKind::Error, text);
}

bool ClientDialogs::QuestionDialog(const QString& text)
{
    return show(DialogKind::Question, text);
}

ClientDialogs::Presenter ClientDialogs::setPresenter(Presenter presenter)
{
    // A moved-from std::function has an unspecified state, so the slot must be assigned before its
    // next use. The caller can pass the returned presenter back to restore it.
    Presenter previous = std::move(presenterSlot());
    presenterSlot() = std::move(presenter);
    return previous;
}
