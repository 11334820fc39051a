#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

class QLineEdit;

// A line edit that holds a company's home page: a double click opens it in the browser, and
// the pointer turns into a hand over it while it holds an address. Only web addresses open;
// whatever else a record holds (a file, a program, another scheme) is never handed to the
// desktop.
class HomePageLink : public QObject
{
    Q_OBJECT

public:
    // Watches edit (owned by it).
    static HomePageLink* attach(QLineEdit* edit);

    // The address text opens: a bare host takes "http://"; anything but an http or https
    // address with a host gives an invalid URL.
    static QUrl urlOf(const QString& text);

    // Opens url; tests put a recorder here instead of the desktop's browser.
    static inline std::function<void(const QUrl& url)> openUrl;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HomePageLink(QLineEdit* edit);
    void showCursor();

    QLineEdit* m_edit;
};
