/*
 * Gives the data-side interface its default relay posts, which throw ClientError unless a derived
 * service overrides them.
 */
#include "DataService.h"

#include "ClientError.h"

DataService::~DataService() = default;

int DataService::faxPost(const QString&, const QByteArray&)
{
    throw ClientError(QStringLiteral("传真服务不可用"));
}

QByteArray DataService::smsPost(const QString&, const QByteArray&)
{
    throw ClientError(QStringLiteral("短信服务不可用"));
}
