#pragma once

#include <QWidget>

#include <functional>

class QWebEngineView;

// The view of a stored mail's page: a web view with scripts, plug-ins, new windows and
// remote content off, pages read as UTF-8, and no way away from the page (links are not
// followed).
class MailBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit MailBrowser(QWidget* parent = nullptr);

    void showPage(const QString& path);
    void clear();
    // The text of the page shown, handed to done once the view has it.
    void plainText(const std::function<void(const QString& text)>& done) const;
    QWebEngineView* view() const { return m_view; }

signals:
    void loaded(bool ok);

private:
    QWebEngineView* m_view;
};
