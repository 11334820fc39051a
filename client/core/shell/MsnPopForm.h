#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

// The corner notice of incoming calls: a frameless window that stays on top, fades in at
// the corner of the screen's available area and stays for its display time unless it is
// clicked or closed. A click on the text or the title is told by clicked/titleClicked; a
// close by any cause (close button, display time over, close()) by closed. Tag holds the
// notice's kind for whoever handles the click.
class TsuiMSNPopForm : public QWidget
{
    Q_OBJECT

public:
    explicit TsuiMSNPopForm(QWidget* parent = nullptr);

    static constexpr int kAnimateTimeMs = 400;
    static constexpr int kShowTimeMs = 28'800'000; // 8 hours
    static QString defaultTitle() { return QStringLiteral("客户来电"); }

    int Tag = 0;
    void setTitle(const QString& title);
    QString title() const;
    void setText(const QString& text);
    QString text() const;
    // Places the notice at the corner, fades it in and starts the display time.
    void ShowPop();
    // Hides it and tells closed (nothing when it is not shown).
    bool ClosePop();
    bool isShowingPop() const { return isVisible(); }
    const QTimer& showTimer() const { return m_showTimer; }

signals:
    void clicked();
    void titleClicked();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeAtCorner();

    QLabel* m_title;
    QLabel* m_text;
    QTimer m_showTimer;
    QPropertyAnimation* m_fade;
};
