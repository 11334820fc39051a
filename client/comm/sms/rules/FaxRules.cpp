/*
 * Holds the input checks for sending a fax and the lookups around the fax account. The check
 * functions return the message for the first problem they meet, or an empty string when there is
 * none, so callers test the text itself. Nothing here keeps state or contacts a server.
 */
#include "FaxRules.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace FaxRules {

QString noNumbersText()
{
    return QStringLiteral("没有传真号码,不能发送!");
}

bool isFaxNumber(const QString& line)
{
    static const QRegularExpression form(QStringLiteral("^[0-9-]+$"));
    // The pattern admits only ASCII, so bytes equal characters here: 27 digits and dashes pass, 28
    // fail. The pattern also refuses spaces, so callers must trim lines first.
    return form.match(line).hasMatch() && line.toUtf8().size() <= kMaxNumberBytes;
}

QString checkNumbers(const QStringList& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Tested apart from the pattern, which would refuse an empty line as well, so that it gets
        // its own message. Lines are numbered from 1 for the user.
        if (lines[i].isEmpty())
            return QStringLiteral("第%1行的传真号码是空的，请检查！").arg(i + 1);
        if (!isFaxNumber(lines[i]))
            return QStringLiteral("第%1行的传真号码“%2”不正确：只能有数字和“-”，最多%3位！")
                .arg(i + 1)
                .arg(lines[i])
                .arg(kMaxNumberBytes);
    }
    return {};
}

bool isConvertible(const QString& path)
{
    // Only the part after the last dot counts, in lower case: "Plan.DOCX" gives "docx", which
    // passes through the prefix "doc", while "jpeg" matches neither list. A name without a suffix
    // is refused.
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QStringList exact{QStringLiteral("pdf"), QStringLiteral("txt"),
                                   QStringLiteral("rtf"), QStringLiteral("jpg"),
                                   QStringLiteral("bmp"), QStringLiteral("gif")};
    static const QStringList prefixes{QStringLiteral("doc"), QStringLiteral("xls"),
                                      QStringLiteral("ppt"), QStringLiteral("tif")};
    if (exact.contains(suffix))
        return true;
    for (const QString& prefix : prefixes)
        if (suffix.startsWith(prefix))
            return true;
    return false;
}

QString checkFiles(const QStringList& files)
{
    // The limit itself is allowed: 10 files pass, 11 are refused before any name is looked at.
    if (files.size() > kMaxFiles)
        return QStringLiteral("一份传真最多只能有%1个文件！").arg(kMaxFiles);
    for (const QString& file : files)
        if (!isConvertible(file))
            return QStringLiteral("文件“%1”的格式不能转换为传真！").arg(file);
    return {};
}

int priorityOf(int comboIndex)
{
    return comboIndex + 1;
}

QStringList providerPages(const QString& account, const QStringList& table)
{
    QStringList pages;
    const QString prefix = account.left(4);
    for (const QString& entry : table) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        // The entry is cut at its first "=", so the page may contain more of them. Account
        // "ABCD01" matches "abcd=page", an entry starting with "=" is skipped, and an account
        // shorter than four characters gets no page at all.
        if (equals > 0 && entry.left(equals).trimmed().compare(prefix, Qt::CaseInsensitive) == 0 &&
            prefix.size() == 4)
            pages << entry.mid(equals + 1).trimmed();
    }
    return pages;
}

QString unknownProviderText()
{
    return QStringLiteral("帐号不正确,请与供货商联系!");
}

QString connectionFailureText(int code)
{
    switch (code) {
    case -1:
        return QStringLiteral("用户账号，密码认证错误");
    case -3:
        return QStringLiteral("参数输入有误");
    case -4:
        return QStringLiteral("通信连接错误");
    default:
        // Any other code, 0 and -2 included, gives an empty text, so an empty result does not
        // prove that the log-in worked.
        return {};
    }
}

} // namespace FaxRules
