#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class MailBrowser;
class QWebEngineView;

// The composer's editable page: a mail web view (the page's own scripts, plug-ins, new
// windows and remote content off) whose loaded document is made editable. The editing
// commands run as scripts of the program's own script world. The source it gives back
// keeps the loaded page's head and tail text as written and takes the body as edited.
class MailEditor : public QWidget
{
    Q_OBJECT

public:
    explicit MailEditor(QWidget* parent = nullptr);

    // Loads the page at path; the pictures it names by bare name lie beside it.
    void loadPage(const QString& path);
    QString pagePath() const { return m_path; }
    bool isLoaded() const { return m_ready; }

    // Runs a script on the page; nothing happens before the first page has loaded.
    void run(const QString& script);
    void execCommand(const QString& name, const QString& argument = {});

    // The page's source as it now stands (the loaded text when the page is not ready),
    // once the page has given it; waits at most timeoutMs.
    QString source(int timeoutMs = 10000);
    QString plainText(int timeoutMs = 10000);
    QWebEngineView* view() const;

signals:
    void loaded(bool ok);

private:
    QString evaluate(const QString& script, int timeoutMs, bool* ok);
    void pageLoaded(bool ok);

    MailBrowser* m_browser;
    QString m_path;
    QString m_loadedText;
    bool m_ready = false;
};
