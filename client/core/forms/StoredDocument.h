#pragma once

#include <QString>

namespace kestrel {
class DataSet;
}

// A document of the document store as its picker hands it on.
struct StoredDocument
{
    QString id;
    QString name;
    qint64 size = 0; // of the stored blob
    int type = 0;    // 1 Word, 2 Excel, 3 other
    QString createTime;
    QString userName; // the uploader

    bool isEmpty() const { return id.isEmpty(); }
    // The text form: ID;Name;Size;Type;CreateTime;User, nothing escaped (a name that holds
    // ";" shifts the fields after it, so readers take the fields above).
    QString replyText() const
    {
        return id + u';' + name + u';' + QString::number(size) + u';' + QString::number(type) +
               u';' + createTime + u';' + userName;
    }
    // Copies the document into the six document fields that the link tables of customers,
    // contracts and competitors carry (all text there), on a row in edit.
    void writeTo(kestrel::DataSet& row) const;
};
