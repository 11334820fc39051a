#pragma once

#include <QString>

class QComboBox;

namespace kestrel {

class DataSet;

// An item a combo box offers besides a data set's values ("[全部]"), before or after them.
struct ComboExtra
{
    QString text; // none when empty
    bool last = false;
};

// The item FillComboFromDataSet chooses after filling: an index, -1 for none, or this for
// the last item.
inline constexpr int kComboLastItem = -2;

// FillComboFromDataSet for a data set's field by name: the combo's items become the field's
// texts over the rows dataSet shows (none when it is null, closed or has no such field), with
// extra before or after them; distinct leaves out empty and repeated texts. Then item select
// is chosen. The combo's signals are held while it is filled.
void FillComboFromDataSet(const DataSet* dataSet, QComboBox* combo, const QString& field,
                          const ComboExtra& extra = {}, int select = 0, bool distinct = false);

} // namespace kestrel
