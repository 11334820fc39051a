/*
 * Builds the next document number from a prefix, a fixed serial length and the last number used;
 * failures come back as text in the result, not as exceptions.
 */
#include "DocumentNumber.h"

QString DocumentNumber::rangeErrorText()
{
    return QStringLiteral("超出最大编号范围，请进入自定义设置窗口的单据前缀里重新设置编号长度！");
}

QString DocumentNumber::unknownKindText(const QString& fieldCaption)
{
    return QStringLiteral("创建") + fieldCaption + QStringLiteral("失败！");
}

DocumentNumber::Result DocumentNumber::Next(const QString& prefix, int length,
                                            const QString& lastNumber)
{
    Result r;
    // At most 18 digits keeps last + 1 within qint64, whose largest value has 19.
    if (length < 1 || length > 18) {
        r.error =
            QStringLiteral("单据编号长度%1无效，请进入自定义设置窗口的单据前缀里重新设置编号长度！")
                .arg(length);
        return r;
    }
    qint64 next = 1;
    if (!lastNumber.isEmpty()) {
        // Only the prefix's length is skipped; its text is not compared. "XS0041" with length 4
        // gives "0041", then 41 and 42.
        const QString digits = lastNumber.mid(prefix.size(), length);
        bool ok = !digits.isEmpty();
        for (QChar c : digits) {
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }
        const qint64 last = ok ? digits.toLongLong(&ok) : 0;
        if (!ok) {
            r.error =
                QStringLiteral("单据编号“%1”的序号不是数字，无法生成下一个编号！").arg(lastNumber);
            return r;
        }
        next = last + 1;
    }
    const QString serial = QString::number(next);
    // After 9999 with length 4 the serial is "10000", five digits, so the range error is returned.
    if (serial.size() > length) {
        r.error = rangeErrorText();
        return r;
    }
    r.ok = true;
    r.number = prefix + serial.rightJustified(length, QLatin1Char('0'));
    return r;
}
