/*
 * Writes a picked document into a data row as six fields, turning its size and type numbers into
 * text.
 */
#include "StoredDocument.h"

#include <DataSet.h>

void StoredDocument::writeTo(kestrel::DataSet& row) const
{
    row.setValue(u"Document_ID", id);
    row.setValue(u"Document_Name", name);
    row.setValue(u"Document_Size", QString::number(size));
    row.setValue(u"Document_Type_ID", QString::number(type));
    row.setValue(u"Document_CreateTime", createTime);
    row.setValue(u"User_Sale_Man_Name", userName);
}
