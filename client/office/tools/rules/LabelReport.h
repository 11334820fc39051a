#pragma once

#include "PreviewReport.h"

#include <QList>
#include <QRectF>
#include <QString>

// One address label: a customer with its contact person.
struct LabelRow
{
    QString postCode;
    QString address;
    QString name;
    QString contact;
};

// The envelope-label report: Letter sheets of eight labels, one per customer, with post
// code, address, name and a recipient line, and the sender's block when one is given.
class TLabelReport : public TPreviewReport
{
public:
    static constexpr int LabelsPerPage = 8;
    static constexpr double PageWidthMm = 215.9;
    static constexpr double PageHeightMm = 279.401;
    static constexpr double MarginMm = 6.35;
    static constexpr double BandHeightMm = 32.279;
    static constexpr double TextHeightMm = 5.027;

    // What the envelope settings give the labels.
    struct Texts
    {
        QString fallbackRecipient;
        QString receivedMark = QStringLiteral("收");
        QString companyName;
        QString companyAddress;
        QString sender;
        QString companyPostCode;
    };

    QList<LabelRow> rows;
    Texts texts;

    // The contact person followed by two blanks and the mark, or the fallback text as
    // typed when the customer has no contact person.
    static QString RecipientLine(const QString& contact, const Texts& texts);
    // Where each text of label `index` on its page lies, in millimetres from the page's top
    // left corner: post code, address, name, recipient line.
    static QRectF fieldRect(int field, int indexOnPage);
    enum Field
    {
        PostCode,
        Address,
        Name,
        Recipient,
        CompanyName,
        CompanyAddress,
        Sender,
        CompanyPostCode,
        FieldCount
    };

    int pageCount() const override;
    QPageLayout pageLayout() const override;
    void renderPage(QPainter& painter, int page, double dotsPerMm) const override;

private:
    bool senderBlock() const;
};
