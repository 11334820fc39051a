/*
 * Shows the account, step and byte count of a mail transfer. The owner fills the labels and may
 * set OnCancel; the cancel button hides the window before calling it.
 */
#include "MailProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TMailProgressForm::TMailProgressForm(QWidget* parent)
    : TT_DialogForm(parent), accountLabel(new QLabel(this)), stepLabel(new QLabel(this)),
      bar(new QProgressBar(this)), cancelButton(new QPushButton(QStringLiteral("取 消"), this))
{
    setObjectName(QStringLiteral("MailProgressForm"));
    setWindowTitle(QStringLiteral("正在收取邮件..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(accountLabel);
    layout->addWidget(stepLabel);
    layout->addWidget(bar);
    layout->addWidget(cancelButton, 0, Qt::AlignRight);
    // An empty range shows a busy bar until a total is known.
    bar->setRange(0, 0);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        hide();
        if (OnCancel)
            OnCancel();
    });
    resize(360, 140);
}

void TMailProgressForm::setStep(const QString& text)
{
    stepLabel->setText(text);
    // Painted at once, because a caller that blocks the thread would delay an ordinary update.
    stepLabel->repaint();
}

// A total of zero or more starts a message, a negative one reports progress: total 10240 gives a
// maximum of 11, then bytes 5120 sets 5.
void TMailProgressForm::setProgress(qint64 bytes, qint64 total)
{
    if (total >= 0) {
        // Sizes beyond an int are shown in kilobytes.
        bar->setRange(0, int(qMin<qint64>(total / 1024 + 1, INT_MAX)));
        bar->setValue(0);
    } else {
        bar->setValue(int(qMin<qint64>(bytes / 1024, bar->maximum())));
    }
}
