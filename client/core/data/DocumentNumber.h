#pragma once

#include <QString>

// Document numbers of expense sheets, contracts, sales and purchase orders: the kind's
// current prefix followed by a serial number padded with zeros to the kind's length.
class DocumentNumber
{
public:
    struct Result
    {
        bool ok = false;
        QString number;
        QString error;
    };

    // The number after lastNumber (the highest number with this prefix so far; empty when
    // there is none yet). "XS", 4, "" gives "XS0001"; "XS", 4, "XS0041" gives "XS0042";
    // "XS", 4, "XS9999" the range error.
    static Result Next(const QString& prefix, int length, const QString& lastNumber);

    static QString rangeErrorText();
    // "创建" + the number field's caption + "失败！"
    static QString unknownKindText(const QString& fieldCaption);
};
