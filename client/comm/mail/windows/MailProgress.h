#pragma once

#include <T_Dialog.h>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// "正在收取邮件...": the account, the current step and the bytes of the current message,
// and "取 消", which hides the window and runs the cancel its owner set.
class TMailProgressForm : public TT_DialogForm
{
    Q_OBJECT

public:
    explicit TMailProgressForm(QWidget* parent = nullptr);

    QLabel* accountLabel;
    QLabel* stepLabel;
    QProgressBar* bar;
    QPushButton* cancelButton;
    std::function<void()> OnCancel;

    void setStep(const QString& text);
    void setProgress(qint64 bytes, qint64 total);
};
