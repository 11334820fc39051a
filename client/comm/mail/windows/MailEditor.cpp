/*
 * Makes a loaded mail page editable and gives back its source or text on request. Loading keeps
 * the file's text in memory, and once the page reports success, design mode is switched on and
 * commands start to work. Reading the page is asynchronous in the web view, so it is turned into a
 * call with a time limit by a local event loop.
 */
#include "MailEditor.h"

#include "MailBrowser.h"
#include "MailEditCommands.h"

#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

MailEditor::MailEditor(QWidget* parent) : QWidget(parent), m_browser(new MailBrowser(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    connect(m_browser, &MailBrowser::loaded, this, &MailEditor::pageLoaded);
}

QWebEngineView* MailEditor::view() const
{
    return m_browser->view();
}

void MailEditor::loadPage(const QString& path)
{
    // Commands are ignored from here until the new page has loaded.
    m_ready = false;
    m_path = path;
    QFile file(path);
    // A file that cannot be read leaves the kept text empty; the page is still asked for.
    m_loadedText = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    m_browser->showPage(path);
}

void MailEditor::pageLoaded(bool ok)
{
    // Must be set before run, which does nothing while the flag is false.
    m_ready = ok;
    if (ok)
        // Editable, with the caret at the start of the body, so that a command given before
        // the first click has a place to work on.
        run(QStringLiteral("document.designMode='on';"
                           "if(document.body){var r=document.createRange();"
                           "r.selectNodeContents(document.body);r.collapse(true);"
                           "var s=window.getSelection();s.removeAllRanges();s.addRange(r);}"));
    emit loaded(ok);
}

void MailEditor::run(const QString& script)
{
    if (m_ready)
        view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void MailEditor::execCommand(const QString& name, const QString& argument)
{
    run(MailEditCommands::command(name, argument));
}

QString MailEditor::evaluate(const QString& script, int timeoutMs, bool* ok)
{
    *ok = false;
    if (!m_ready)
        return QString();
    QString result;
    // Other events are also handled while this loop runs, so the editor may be called again before
    // the answer is there.
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                  [&result, ok, waiting](const QVariant& v) {
                                      // After a timeout the loop is gone, and so are result and
                                      // the caller's ok. A late answer sees the cleared pointer
                                      // and leaves before writing to them.
                                      if (!waiting)
                                          return;
                                      result = v.toString();
                                      *ok = true;
                                      waiting->quit();
                                  });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

QString MailEditor::source(int timeoutMs)
{
    bool ok = false;
    const QString body = evaluate(MailEditCommands::bodySource(), timeoutMs, &ok);
    // With no answer in time the text as loaded is returned, without the edits.
    return ok ? MailEditCommands::pageSource(m_loadedText, body) : m_loadedText;
}

QString MailEditor::plainText(int timeoutMs)
{
    bool ok = false;
    const QString text =
        evaluate(QStringLiteral("document.body?document.body.innerText:''"), timeoutMs, &ok);
    return text;
}
