#pragma once

#include <QString>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The call records of a contact record and the search for their recordings, shared by the
// customer windows, the contact-record editor and the call statistics. The search's answer
// arrives at the main window, which opens the recording.
namespace CallRecordings {

// Opens the tools module's wkt_Cust_Tel_Record on the calls linked to the contact record
// (the caller's own rights decide which); null when the module is missing.
kestrel::DataSet* OpenContactCalls(TDM_ClientForm& client, const QString& keepId);

// Sends the search for the recording of the current call record. Without a recording
// server login it says "登录录音服务器失败,请检查配置!" and sends nothing.
bool RequestRecording(TDM_ClientForm& client, const kestrel::DataSet& callRecords);

// "播放录音" of a contact record: the recording of its first call; "此联系记录没有对应的通话记录"
// when it has none.
bool PlayContactRecording(TDM_ClientForm& client, const QString& keepId);

} // namespace CallRecordings
