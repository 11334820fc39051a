/*
 * Shows one announcement in a modal window and passes the user's confirmation on to the book. The
 * constructor looks the text up by id in the window's own AfficheBook, and OkClick() hands the
 * same id to Confirm() before closing. ShowAffiche() wraps both and returns true only when the
 * dialog was accepted.
 */
#include "ToolsAccounceMsg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TToolsAccounceMsgForm::TToolsAccounceMsgForm(TDM_ClientForm& client, const QString& afficheId,
                                             QWidget* parent)
    : TT_DialogForm(parent), AfficheID(afficheId), m_book(client)
{
    setObjectName(QStringLiteral("ToolsAccounceMsgForm"));
    setWindowTitle(QStringLiteral("公告"));
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    QFont heading = m_title->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    m_title->setFont(heading);
    m_publisher = new QLabel(this);
    m_content = new QPlainTextEdit(this);
    m_content->setReadOnly(true);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TToolsAccounceMsgForm::OkClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_publisher);
    layout->addWidget(m_content, 1);
    layout->addLayout(buttons);
    resize(420, 300);

    // An announcement deleted meanwhile opens without its texts.
    AfficheText text;
    if (m_book.Find(AfficheID, &text)) {
        m_title->setText(text.title);
        m_publisher->setText(text.publisher + QStringLiteral("发出的公告："));
        QString content = text.content;
        // The line ends are turned back from CR LF, the form in which the board hands a text to
        // Publish().
        content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_content->setPlainText(content);
    }
}

bool TToolsAccounceMsgForm::ShowAffiche(TDM_ClientForm& client, const QString& afficheId)
{
    TToolsAccounceMsgForm form(client, afficheId, QApplication::activeWindow());
    return form.exec() == QDialog::Accepted;
}

void TToolsAccounceMsgForm::OkClick()
{
    // Comes before accept(), so the confirmation has been passed on by the time ShowAffiche()
    // returns true from a click on the button.
    m_book.Confirm(AfficheID);
    accept();
}
