/*
 * Builds the about window and lets the same class stand as the start-up splash. The constructor
 * lays out the painted picture, version line, links and status line; showSplash adds centring,
 * staying on top and deletion on close, then attaches SplashGivesWay, which closes the splash when
 * a dialog appears. A click on the picture or version line closes the window, while a Ctrl drag
 * moves it. The event filter and the mouse handlers share m_dragged, so that the release ending a
 * drag does not count as a click.
 */
#include "About.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The picture takes 150 of the 246 pixels of height, which leaves 96 for the version line, the
// links, the status line and the spacing between them.
constexpr int kWidth = 400;
constexpr int kHeight = 246;
constexpr int kPictureHeight = 150;

// Watches for any other window coming up while the splash stands: a question or a notice
// must not open under the splash (always on top), so the splash goes first.
class SplashGivesWay : public QObject
{
public:
    // Being a child of the splash, the watcher is destroyed together with it and cannot outlive
    // the window it points to.
    explicit SplashGivesWay(TAboutForm* splash) : QObject(splash), m_splash(splash)
    {
        qApp->installEventFilter(this);
    }
    ~SplashGivesWay() override { qApp->removeEventFilter(this); }

    // It only watches: every path returns false, so the event still reaches its receiver.
    // Installed on the application, it sees the events of all objects, hence the cheap tests on
    // type and receiver first.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || watched == m_splash || !watched->isWidgetType()) {
            return false;
        }
        const auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        // Child widgets, tooltips and popup lists do not count as windows that need the user. The
        // main window is excepted too, so it can come up while the splash still stands.
        const bool popUp = widget->isWindow() && type != Qt::ToolTip && type != Qt::Popup &&
                           !widget->inherits("QMainWindow");
        if (popUp && m_splash->isVisible()) {
            // The splash deletes itself on close, but Qt defers that to the event loop, so this
            // object is still alive when the function returns.
            m_splash->close();
        }
        return false;
    }

private:
    TAboutForm* m_splash;
};

// Address and text are escaped because the label reads them as HTML. The three values go in by one
// arg call, so a "%2" inside the address is not taken for a placeholder.
QString linkHtml(const QString& href, const QString& text, const QColor& colour)
{
    return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
        .arg(href.toHtmlEscaped(), colour.name(), text.toHtmlEscaped());
}

} // namespace

TAboutForm::TAboutForm(const QString& systemTitle, int runMode, int dbKind, QWidget* parent)
    : TT_RootForm(parent)
{
    setWindowTitle(QStringLiteral("关于") + systemTitle);
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(4);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setPixmap(picture(QSize(kWidth, kPictureHeight)));
    m_picture->setFixedSize(kWidth, kPictureHeight);
    layout->addWidget(m_picture);

    m_version = new QLabel(versionLine(systemTitle, runMode, dbKind), this);
    m_version->setObjectName(QStringLiteral("VersionLabel"));
    m_version->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(m_version);

    // The links show in the active-caption colour.
    const QColor linkColour = palette().color(QPalette::Active, QPalette::Highlight);
    auto* links = new QHBoxLayout;
    links->setContentsMargins(12, 0, 12, 0);
    auto* web = new QLabel(
        linkHtml(QString::fromLatin1(WebAddress), QString::fromLatin1(WebAddress), linkColour),
        this);
    auto* mail = new QLabel(linkHtml(QStringLiteral("mailto:") + QLatin1String(SupportMail),
                                     QString::fromLatin1(SupportMail), linkColour),
                            this);
    web->setObjectName(QStringLiteral("WebLabel"));
    mail->setObjectName(QStringLiteral("MailLabel"));
    // The labels do not open links by themselves; a click on one emits linkActivated, which leads
    // to openLink.
    for (QLabel* label : {web, mail}) {
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(label, &QLabel::linkActivated, this, &TAboutForm::openLink);
    }
    links->addWidget(web);
    links->addStretch();
    links->addWidget(mail);
    layout->addLayout(links);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(m_status);
    layout->addStretch();

    // Only these two labels close the window on a click. The link labels are left out so that
    // following a link keeps it open.
    m_picture->installEventFilter(this);
    m_version->installEventFilter(this);
}

// Any value other than 1 reads as SQLite.
QString TAboutForm::databaseName(int dbKind)
{
    return dbKind == 1 ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

// Modes other than 0 and 2 read as LAN. Mode 2 with dbKind 1 gives " 远程网络版（PostgreSQL）", with the
// leading space that separates it from the title.
QString TAboutForm::runModeText(int runMode, int dbKind)
{
    // The database named is the one in use: the local file or server, or in the networked
    // modes the one behind the application server (its parameters tell).
    switch (runMode) {
    case 0:
        return QStringLiteral(" 单机") + databaseName(dbKind) + QStringLiteral("版");
    case 2:
        return QStringLiteral(" 远程网络版（") + databaseName(dbKind) + QStringLiteral("）");
    default:
        return QStringLiteral(" 局域网络版（") + databaseName(dbKind) + QStringLiteral("）");
    }
}

QString TAboutForm::versionLine(const QString& systemTitle, int runMode, int dbKind)
{
    return QStringLiteral("版本  ") + systemTitle + runModeText(runMode, dbKind) +
           QStringLiteral(" V5.4");
}

// The splash has no parent and deletes itself on close, which a click or another window can cause,
// so the returned pointer holds only until then.
TAboutForm* TAboutForm::showSplash(const QString& systemTitle, int runMode, int dbKind)
{
    auto* splash = new TAboutForm(systemTitle, runMode, dbKind);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Not modal and shown with show(), so the call returns at once and start-up goes on behind it.
    splash->setModal(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        splash->move(screen->availableGeometry().center() - splash->rect().center());
    }
    splash->show();
    new SplashGivesWay(splash);
    return splash;
}

void TAboutForm::showSplashText(const QString& text)
{
    m_status->setText(text);
    m_status->repaint(); // start-up keeps the event loop busy
}

QPixmap TAboutForm::picture(const QSize& size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(0x1f, 0x3a, 0x6b));
    sky.setColorAt(1, QColor(0x5d, 0x9c, 0xd8));
    // A new pixmap has undefined content, so the gradient has to cover all of it before anything
    // else is drawn.
    painter.fillRect(pixmap.rect(), sky);
    // A kestrel gliding: two swept wings and a tail.
    QPainterPath bird;
    // The outline starts and ends at (300, 60). Its coordinates are fixed, spanning x 215 to 375
    // and y 40 to 92, and do not scale with size, whereas the gradient and the title's width do.
    bird.moveTo(300, 60);
    bird.cubicTo(270, 40, 240, 38, 215, 48);
    bird.cubicTo(245, 52, 268, 62, 290, 72);
    bird.lineTo(270, 92);
    bird.lineTo(292, 86);
    bird.lineTo(305, 74);
    bird.cubicTo(330, 70, 355, 58, 375, 40);
    bird.cubicTo(350, 50, 325, 56, 300, 60);
    painter.fillPath(bird, QColor(255, 255, 255, 220));
    QFont title = painter.font();
    title.setPointSize(22);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(20, 90, size.width() - 40, 40), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("KestrelDesk"));
    return pixmap;
}

void TAboutForm::openLink(const QString& link)
{
    QDesktopServices::openUrl(QUrl(link));
}

// Sees the release before the label does. A release of any mouse button closes the window, unless
// the pointer dragged it since the last press.
bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_picture || watched == m_version) &&
        event->type() == QEvent::MouseButtonRelease && !m_dragged) {
        close();
        return true;
    }
    return TT_RootForm::eventFilter(watched, event);
}

void TAboutForm::mousePressEvent(QMouseEvent* event)
{
    // Cleared on press rather than on release, because the event filter still needs the value when
    // the release arrives.
    m_dragged = false;
    m_dragging = event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier);
    if (m_dragging) {
        // The distance from the window's corner to the pointer stays constant during a drag. A
        // press at (500, 300) on a window at (420, 250) keeps (80, 50), and moving the pointer to
        // (510, 305) puts the window at (430, 255).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    TT_RootForm::mousePressEvent(event);
}

void TAboutForm::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        m_dragged = true;
        event->accept();
        return;
    }
    TT_RootForm::mouseMoveEvent(event);
}

void TAboutForm::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    TT_RootForm::mouseReleaseEvent(event);
}
