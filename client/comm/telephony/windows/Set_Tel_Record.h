#pragma once

#include <FieldLineEdits.h>
#include <T_Set.h>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// "通话记录": one call of the shared call-record list with its memo. Action 0 appends a
// new call, 1 edits the current one; any other code shows it with the memo locked (the
// customer windows' "查看通话记录").
class TSet_Tel_RecordForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Tel_RecordForm(TDM_ClientForm& client, QWidget* parent = nullptr);

    // The shared call-record list of the tools module.
    static kestrel::DataSet& callRecords(TDM_ClientForm& client);

    // The opener's list positioned on the call (the analysis window's); null: the shared
    // list itself, where its loader left the cursor (a customer window's "查看通话记录").
    kestrel::DataSet* CallData = nullptr;
    FieldLineEdits Fields;
    bool Saved = false;

protected:
    void FormShow() override;
    void SaveData() override;
    void CancelData() override;

private:
    TDM_ClientForm& m_client;
    kestrel::DataSet* m_calls = nullptr; // the editor's own view of the call
    bool m_started = false;
};
