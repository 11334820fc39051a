#pragma once

// Hand-written messages in the forms real mail takes (fixtures/mail), each with what the
// mail store must keep of it: the header texts, a piece of the letter and what must not be
// taken for it, and the attachments by name.

#include <QDebug>
#include <QFile>
#include <QList>
#include <QString>

namespace mailforms {

struct Attachment
{
    QString name;
    bool inlinePicture = false;
};

struct Form
{
    QString file; // in fixtures/mail; also the message's unique id on a server
    QString subject;
    QString from;
    QString date;
    QString bodyHas;
    QString bodyLacks; // empty: nothing to look for
    QList<Attachment> attachments;
};

inline QList<Form> forms()
{
    return {
        // Chinese webmail: both alternatives in GB 2312, the HTML declaring its charset.
        {"webmail-gb2312.eml",
         "尊敬的客户，您的订单已发货",
         "客服中心 <service@example.cn>",
         "2026-12-17",
         "<p>尊敬的客户：</p>",
         "尊敬的客户：<br>",
         {}},
        // A forwarded mail with its own PDF: kept whole, and its PDF beside it.
        {"forwarded.eml",
         "转发：合同",
         "李四 <lisi@example.com>",
         "2026-12-15",
         "请看下面转发的邮件。",
         "合同见附件",
         {{"合同.eml"}, {"contract.pdf"}}},
        // A list's footer after the letter: the letter stays the body.
        {"list-footer.eml",
         "本周报价",
         "Zhang <zhang@example.com>",
         "2026-12-14",
         "附件是本周的报价，请查收。",
         "mailing list",
         {{"默认附件名.txt"}}},
        // Two pictures without names, one Content-ID the start of the other.
        {"inline-pictures.eml",
         "two pictures",
         "design@example.com",
         "2026-12-18",
         "<img src=\"img1(2).png\"><img src=\"img1.png\">",
         "cid:",
         {{"img1.png", true}, {"img1(2).png", true}}},
        // Raw 8-bit header text in GBK, and in UTF-8.
        {"raw-gbk-header.eml",
         "报价单",
         "销售部 <sales@example.cn>",
         "2026-12-16",
         "附件是报价单。",
         {},
         {}},
        {"raw-utf8-header.eml",
         "订单确认",
         "订单中心 <orders@example.cn>",
         "2026-12-16",
         "您的订单已确认。",
         {},
         {}},
    };
}

inline QByteArray load(const QString& file)
{
    QFile f(QStringLiteral(KESTREL_MAIL_FIXTURES "/") + file);
    if (!f.open(QIODevice::ReadOnly))
        qWarning() << "missing fixture" << file;
    return f.readAll();
}

} // namespace mailforms
