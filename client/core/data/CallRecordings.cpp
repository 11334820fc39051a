/*
 * Finds the phone calls linked to a contact record and asks the recording server for the recording
 * of one of them. PlayContactRecording checks the server login, opens the calls through
 * OpenContactCalls, moves to the first row and hands the data set to RequestRecording.
 * RequestRecording builds its search from the current row, so whoever calls it must have
 * positioned the data set first.
 */
#include "CallRecordings.h"

#include "ActiveRecordClient.h"
#include "ClientDialogs.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "TelephonyRules.h"

#include <DataSet.h>

using kestrel::DataSet;

namespace CallRecordings {

DataSet* OpenContactCalls(TDM_ClientForm& client, const QString& keepId)
{
    TDM_UserForm* tools = client.module(QStringLiteral("DM_ToolsForm"));
    if (!tools)
        return nullptr;
    DataSet* calls = tools->addDataSet(QStringLiteral("wkt_Cust_Tel_Record"));
    // The two values go with the two parameter names by position, so names and values must change
    // together.
    client.OpenNamedQueryEx(*calls, calls->objectName(), QStringLiteral("Cust_Keep_Id"), {keepId},
                            QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID"),
                            {client.CurrentUserID, client.CurrentRightGroupID});
    return calls;
}

bool RequestRecording(TDM_ClientForm& client, const DataSet& callRecords)
{
    if (!client.RecordingConnected) {
        ClientDialogs::ShowInfo(QStringLiteral("登录录音服务器失败,请检查配置!"));
        return false;
    }
    // A closed or empty data set has no current row to build the search from.
    if (!callRecords.isActive() || callRecords.isEmpty())
        return false;
    const QString search = TelephonyRules::recordingQuery(
        callRecords.text(u"Cust_Tel_Record_Type"), callRecords.text(u"Cust_Tel_Record_ChildPhone"),
        callRecords.text(u"Cust_Tel_Record_Phone"),
        TelephonyRules::callRecordTime(callRecords.text(u"Cust_Tel_Record_Date")));
    return client.RecordClient().query(search);
}

bool PlayContactRecording(TDM_ClientForm& client, const QString& keepId)
{
    if (!client.RecordingConnected) {
        ClientDialogs::ShowInfo(QStringLiteral("登录录音服务器失败,请检查配置!"));
        return false;
    }
    DataSet* calls = OpenContactCalls(client, keepId);
    if (!calls || !calls->isActive() || calls->isEmpty()) {
        ClientDialogs::ShowInfo(QStringLiteral("此联系记录没有对应的通话记录"));
        return false;
    }
    calls->first();
    return RequestRecording(client, *calls);
}

} // namespace CallRecordings
