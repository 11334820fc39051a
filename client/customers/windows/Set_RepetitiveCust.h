#pragma once

#include <T_Set.h>

class QLabel;

namespace kestrel {
class DataSet;
}

// "客户资料重复": shows the customer whose telephone list the new one repeats and asks
// whether to add it anyway ("继续添加") or not ("取消添加").
class TSet_RepetitiveCustForm : public TT_SetForm
{
    Q_OBJECT

public:
    // existing: wkt_CustManageOne on the existing customer (may be empty when that customer
    // is not one the user may see; the message still names the numbers).
    TSet_RepetitiveCustForm(const kestrel::DataSet& existing, const QString& phones,
                            QWidget* parent = nullptr);

    bool Confirmed = false;
    QString messageText() const;

    void SaveData() override { Confirmed = true; }

private:
    QLabel* m_message = nullptr;
};
