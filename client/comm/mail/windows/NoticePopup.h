#pragma once

#include <QWidget>

class QLabel;

// The notice "消息提示" at the bottom right of the screen: it fades in over 400 ms, stays
// for 3.5 seconds and goes.
class NoticePopup : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFadeMs = 400;
    static constexpr int kShownMs = 3500;

    explicit NoticePopup(QWidget* parent = nullptr);

    // Shows text in a new notice that deletes itself when it goes.
    static NoticePopup* showNotice(const QString& text);
    QString text() const;

private:
    QLabel* m_text;
};
