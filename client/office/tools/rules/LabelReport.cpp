#include "LabelReport.h"

#include "PrintFont.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>

namespace {

struct Box
{
    double left, top, width;
};

// Millimetres from the top left corner of a band, inside the page margins.
const Box kBoxes[TLabelReport::FieldCount] = {
    {6.350, 0.265, 56.356},    // post code
    {10.319, 5.556, 119.327},  // address
    {10.054, 10.848, 120.915}, // customer name
    {10.054, 16.140, 17.992},  // recipient line
    // The sender block keeps its corner but takes the address block's line pitch: 12 pt
    // lines 3.5 mm apart would print over each other.
    {110.596, 1.588, 92.340},  // company name
    {110.596, 6.880, 92.340},  // company address
    {116.681, 12.171, 66.675}, // sender
    {116.681, 17.463, 66.675}, // company post code
};

QFont labelFont()
{
    // Arial's metrics (Liberation Sans has them); the CJK face covers the Chinese texts.
    return PrintFont::latinFirst(QStringLiteral("Liberation Sans"), 12);
}

} // namespace

QString TLabelReport::RecipientLine(const QString& contact, const Texts& texts)
{
    if (contact.trimmed().isEmpty())
        return texts.fallbackRecipient;
    return contact + QStringLiteral("  ") + texts.receivedMark;
}

QRectF TLabelReport::fieldRect(int field, int indexOnPage)
{
    const Box& box = kBoxes[field];
    const double bandTop = MarginMm + indexOnPage * BandHeightMm;
    return QRectF(MarginMm + box.left, bandTop + box.top, box.width, TextHeightMm);
}

int TLabelReport::pageCount() const
{
    return int((rows.size() + LabelsPerPage - 1) / LabelsPerPage);
}

QPageLayout TLabelReport::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
}

bool TLabelReport::senderBlock() const
{
    return !(texts.companyName.isEmpty() && texts.companyAddress.isEmpty() &&
             texts.sender.isEmpty() && texts.companyPostCode.isEmpty());
}

void TLabelReport::renderPage(QPainter& painter, int page, double dotsPerMm) const
{
    painter.save();
    painter.setFont(labelFont());
    painter.setPen(Qt::black);
    auto draw = [&](int field, int index, const QString& text, bool clip) {
        const QRectF mm = fieldRect(field, index);
        QRectF box(mm.left() * dotsPerMm, mm.top() * dotsPerMm, mm.width() * dotsPerMm,
                   mm.height() * dotsPerMm);
        if (!clip) // the recipient line runs on to the label's right edge
            box.setRight((PageWidthMm - MarginMm) * dotsPerMm);
        painter.save();
        painter.setClipRect(box);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter.restore();
    };
    const bool sender = senderBlock();
    const int first = page * LabelsPerPage;
    for (int index = 0; index < LabelsPerPage && first + index < rows.size(); ++index) {
        const LabelRow& row = rows.at(first + index);
        draw(PostCode, index, row.postCode, true);
        draw(Address, index, row.address, true);
        draw(Name, index, row.name, true);
        draw(Recipient, index, RecipientLine(row.contact, texts), false);
        if (sender) {
            draw(CompanyName, index, texts.companyName, true);
            draw(CompanyAddress, index, texts.companyAddress, true);
            draw(Sender, index, texts.sender, true);
            draw(CompanyPostCode, index, texts.companyPostCode, true);
        }
    }
    painter.restore();
}
