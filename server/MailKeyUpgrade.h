#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace kestrel {

// Earlier servers handed every user the installation's key itself, so the mail passwords
// stored then open under it. Each is stored again under its owner's own key (UserMailKey),
// the one the server hands that user now; the installation's key then opens none of them.
// Values already under their owner's key, plain ones and those the installation's keys do
// not open are left as they are.
class MailKeyUpgrade
{
public:
    // How many stored passwords moved to their owners' keys; -1 with the reason on failure,
    // when nothing changed. Tables the database lacks are passed over.
    static int run(QSqlDatabase& db, const QList<QByteArray>& installationKeys, QString* error);
};

} // namespace kestrel
