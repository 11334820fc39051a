#pragma once

#include "T_Root.h"

#include <QPoint>

class QLabel;

// The about window, which also serves as the start-up splash: a borderless 400 by 246
// window with a picture, the version line, the vendor's web and mail links and a status
// line for the progress of start-up. Ctrl held down lets it be dragged by any point.
class TAboutForm : public TT_RootForm
{
    Q_OBJECT

public:
    static constexpr const char* WebAddress = "https://www.kestrel.example/";
    static constexpr const char* SupportMail = "support@kestrel.example";

    // runMode: 0 local, 1 LAN, 2 remote; dbKind: 0 a SQLite file, 1 a PostgreSQL server.
    TAboutForm(const QString& systemTitle, int runMode, int dbKind, QWidget* parent = nullptr);

    static QString databaseName(int dbKind);
    static QString runModeText(int runMode, int dbKind);
    // "版本  " + title + run-mode text + " V5.4"
    static QString versionLine(const QString& systemTitle, int runMode, int dbKind);

    // The window as start-up splash: on top of all windows, shown at once.
    static TAboutForm* showSplash(const QString& systemTitle, int runMode, int dbKind);
    void showSplashText(const QString& text);

    QLabel* pictureLabel() const { return m_picture; }
    QLabel* versionLabel() const { return m_version; }
    QLabel* statusLabel() const { return m_status; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static QPixmap picture(const QSize& size);
    static void openLink(const QString& link);

    QLabel* m_picture = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_status = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_dragged = false;
};
