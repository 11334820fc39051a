#include "PgSession.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kestrel {

QString PgSession::connectOptions()
{
    // No JIT: the server's statements are short, and compiling them (seconds for a plan
    // with many correlated subqueries) costs more than running them.
    return QStringLiteral("connect_timeout=10;options='-c standard_conforming_strings=on "
                          "-c client_encoding=UTF8 -c DateStyle=ISO,YMD -c jit=off'");
}

bool PgSession::require(QSqlDatabase& db, QString* error)
{
    if (!db.driverName().startsWith(QLatin1String("QPSQL")))
        return true;
    // The options may have been dropped on the way (a pooler in between); what counts is
    // what this session ends up with.
    static const char* const settings[][2] = {{"standard_conforming_strings", "on"},
                                              {"client_encoding", "UTF8"},
                                              {"DateStyle", "ISO, YMD"}};
    QSqlQuery query(db);
    for (const auto& s : settings) {
        query.prepare(QStringLiteral("select set_config(?, ?, false)"));
        query.addBindValue(QString::fromLatin1(s[0]));
        query.addBindValue(QString::fromLatin1(s[1]));
        if (!query.exec()) {
            *error = query.lastError().text();
            return false;
        }
    }
    if (!query.exec(QStringLiteral("show standard_conforming_strings")) || !query.next() ||
        query.value(0).toString() != QLatin1String("on")) {
        *error = QStringLiteral("数据库会话无法设置 standard_conforming_strings=on");
        return false;
    }
    return true;
}

} // namespace kestrel
