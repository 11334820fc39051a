#pragma once

#include <QString>
#include <QStringList>

class ServiceAccounts;
class TDM_ClientForm;

// The steps of sending one fax with the company's fax account: logging in to the fax
// server (the data side holds the password and makes the connection), converting the
// files into one fax TIFF, and sending it to the numbers as one job.
class FaxSending
{
public:
    explicit FaxSending(ServiceAccounts& fax) : m_fax(fax) {}

    // ConfigClient.ini, section "客户端配置": where the local run mode reaches the fax
    // server ("host" or "host:port"); the application server has its own setting.
    static QString addressKey() { return QStringLiteral("传真服务地址"); }
    // Section "传真供货商": one key a provider prefix, its value the account page.
    static QString providerSection() { return QStringLiteral("传真供货商"); }
    static QStringList providerTable(const TDM_ClientForm& client);

    // Logs in and out with the account: FaxGate's code (0 logged in).
    int login();
    struct Conversion
    {
        bool ready = false; // the conversion service started
        int pages = 0;
    };
    // The files, in order, into the TIFF target.
    static Conversion convert(const QStringList& files, const QString& target);
    // One job to the numbers in line order: FaxGate's code (0 sent).
    int send(const QString& tiffPath, const QStringList& numbers, int priority);

private:
    int post(const QString& page, const QByteArray& fields);

    ServiceAccounts& m_fax;
};
