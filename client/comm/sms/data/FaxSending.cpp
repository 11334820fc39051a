/*
 * Carries out the server and conversion steps behind one fax: log in, turn the files into one
 * TIFF, post that TIFF with its numbers. Both server calls go through post(), while the conversion
 * works on local paths and needs no account.
 */
#include "FaxSending.h"

#include "ClientConfig.h"
#include "ClientError.h"
#include "DM_Client.h"
#include "ServiceAccounts.h"

#include <DocRaster.h>
#include <SmsAccountRelay.h>

#include <QFile>

QStringList FaxSending::providerTable(const TDM_ClientForm& client)
{
    QStringList table;
    for (const QString& prefix : client.ClientSettings.keys(providerSection()))
        table << prefix + QLatin1Char('=') + client.ClientSettings.value(providerSection(), prefix);
    return table;
}

int FaxSending::post(const QString& page, const QByteArray& fields)
{
    // The address is read from the settings and handed over before each request, so a changed
    // setting counts from the next call on.
    TDM_ClientForm& client = m_fax.client();
    client.dataService()->setFaxServerAddress(
        client.ClientSettings.value(ClientConnectionSettings::section(), addressKey()));
    return client.dataService()->faxPost(page, fields);
}

int FaxSending::login()
{
    return post(QStringLiteral("login"), QByteArray());
}

FaxSending::Conversion FaxSending::convert(const QStringList& files, const QString& target)
{
    Conversion result;
    result.ready = InitDocRastServer() != 0;
    if (result.ready)
        result.pages = PrintDocRastFile(files.join(QLatin1Char(';')).toUtf8().constData(),
                                        target.toUtf8().constData());
    // Closed after a failed start too; pages then stays 0 and ready false.
    CloseDocRastServer();
    return result;
}

int FaxSending::send(const QString& tiffPath, const QStringList& numbers, int priority)
{
    QFile file(tiffPath);
    if (!file.open(QIODevice::ReadOnly))
        throw ClientError(QStringLiteral("无法读取传真文件：") + file.errorString());
    // The whole TIFF is held in memory and sent as Base64 text, four characters for every three
    // bytes, so the request is about a third larger than the file.
    const QByteArray fields = kestrel::SmsAccountRelay::formBody(
        {{QStringLiteral("TIFF"), QString::fromLatin1(file.readAll().toBase64())},
         {QStringLiteral("NUMBERS"), numbers.join(QLatin1Char('\n'))},
         {QStringLiteral("PRIORITY"), QString::number(priority)}});
    return post(QStringLiteral("send"), fields);
}
