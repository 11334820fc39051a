// The exported functions: argument checks first (texts against their field widths, then the
// handle), then the connection of the slot does the work.
#include "FaxConnManager.h"
#include "FaxGate.h"
#include "FaxRecords.h"

#include <cstring>

using faxgate::FaxConnection;
using faxgate::FaxConnManager;

namespace {

// Null gives an empty array, which lets the exports treat a missing text like an empty one.
// Otherwise the bytes up to the first zero are copied.
QByteArray text(const char* s)
{
    return s ? QByteArray(s) : QByteArray();
}

// Null is never too long; an export that needs the text has to test for null itself. The limit
// leaves out the closing zero: with a limit of 4, "1234" passes and "12345" fails. It must not be
// negative, because the cast to size_t would make it huge.
bool tooLong(const char* s, int limit)
{
    return s && std::strlen(s) > size_t(limit);
}

// The exports read a null result as a bad handle and answer FAXGATE_BAD_ARGUMENT.
FaxConnection* slot(int handle)
{
    return FaxConnManager::instance().connection(handle);
}

// Makes sure each fax number ends inside its own array, so that reading it as a C string cannot
// run into the fields behind it. Whether it holds only digits and '-' is not looked at here.
template <typename Recipient>
bool recipientsWellFormed(const Recipient* recipients, int count)
{
    // An empty list may come with a null pointer; a positive count may not. This has to stand
    // before the loop, which dereferences the array.
    if (count < 0 || (count > 0 && !recipients))
        return false;
    for (int i = 0; i < count; ++i) {
        // The search covers the 28 bytes of the field: 27 digits and a zero pass, 28 digits
        // without a zero fail.
        if (!std::memchr(recipients[i].faxNumber, '\0', sizeof recipients[i].faxNumber))
            return false;
    }
    return true;
}

// Both open functions end here, after their argument checks, so a refused argument does not use up
// a slot.
int openSlot(int* handle, const FaxConnection::OpenRequest& request)
{
    const int index = FaxConnManager::instance().acquireSlot();
    // Written before the log-in is tried: the caller learns the slot number even when open()
    // fails, and gets the negative index when no slot was free.
    if (handle)
        *handle = index;
    if (index < 0)
        return FAXGATE_NO_SLOT;
    return slot(index)->open(request);
}

// Common end of the four send functions. The recipients lose their type on the way in, so each
// caller must pass the kind that matches its array and must have run recipientsWellFormed on it.
int sendJob(int handle, const char* faxFile, const void* recipients, int count,
            FaxConnection::RecipientKind kind, const AdvancedJobInfo& info, bool wantedTimeIsNow,
            FaxConnection::StepOrder order, char* jobNo)
{
    FaxConnection* c = slot(handle);
    // Only a null file name stops here; an empty one goes on to the connection.
    if (!c || !faxFile)
        return FAXGATE_BAD_ARGUMENT;
    FaxConnection::JobRequest job;
    job.faxFile = faxFile;
    job.kind = kind;
    // Only the pointer is stored, so the caller's array must stay unchanged until c->sendJob
    // returns.
    job.recipients = recipients;
    job.count = count;
    job.info = info;
    job.wantedTimeIsNow = wantedTimeIsNow;
    job.order = order;
    return c->sendJob(job, jobNo);
}

} // namespace

extern "C" {

// User, extension and password may be null and then travel as empty texts; the address is
// required.
int OpenConnection(int* handle, const char* address, int port, const char* user,
                   const char* extension, const char* password)
{
    if (tooLong(user, FaxConnection::kMaxUser) ||
        tooLong(extension, FaxConnection::kMaxExtension) ||
        tooLong(password, FaxConnection::kMaxPassword) || !address)
        return FAXGATE_BAD_ARGUMENT;
    FaxConnection::OpenRequest request;
    request.address = address;
    request.port = port;
    request.user = text(user);
    request.extension = text(extension);
    request.password = text(password);
    request.waitSeconds = 0; // the configured wait, not an unbounded one
    request.logFlag = true;
    return openSlot(handle, request);
}

// Takes no extension and allows a longer user name than OpenConnection. A waitSeconds of 0 or less
// selects the configured wait.
int OpenConnectionEx(int* handle, const char* address, int port, const char* user,
                     const char* password, int waitSeconds, int logFlag)
{
    if (tooLong(user, FaxConnection::kMaxUserEx) ||
        tooLong(password, FaxConnection::kMaxPassword) || !address)
        return FAXGATE_BAD_ARGUMENT;
    FaxConnection::OpenRequest request;
    request.address = address;
    request.port = port;
    request.user = text(user);
    request.password = text(password);
    request.waitSeconds = waitSeconds;
    // Exactly 1 switches the flag on; 2 or -1 leave it off.
    request.logFlag = logFlag == 1;
    request.extended = true;
    return openSlot(handle, request);
}

// The handle comes in by value, so the caller's variable still holds the old number afterwards.
int CloseConnection(int handle)
{
    FaxConnection* c = slot(handle);
    return c ? c->close() : FAXGATE_BAD_ARGUMENT;
}

int GetUserInfo(int handle, UserInfo* info)
{
    FaxConnection* c = slot(handle);
    if (!c || !info)
        return FAXGATE_BAD_ARGUMENT;
    return c->getUserInfo(info);
}

// The caller supplies no job info, so the defaults are built from the current time, and this is
// the one send function that sets wantedTimeIsNow.
int SendFaxToServer(int handle, const char* faxFile, int /*unused*/, const FaxRecipient* recipients,
                    int count, char* jobNo)
{
    if (!recipientsWellFormed(recipients, count))
        return FAXGATE_BAD_ARGUMENT;
    return sendJob(handle, faxFile, recipients, count, FaxConnection::RecipientKind::Fax,
                   faxgate::defaultJobInfo(time(nullptr)), true,
                   FaxConnection::StepOrder::JobNumberFirst, jobNo);
}

int SendPHFaxToServer(int handle, const char* faxFile, int jobKind,
                      const PhFaxRecipient* recipients, int count, char* jobNo)
{
    if (!recipientsWellFormed(recipients, count))
        return FAXGATE_BAD_ARGUMENT;
    AdvancedJobInfo info = faxgate::defaultJobInfo(time(nullptr));
    // Replaces the default kind after the record is filled; the reverse order would lose the
    // caller's value. The range is not checked here: -1 would become 4294967295.
    info.jobKind = static_cast<uint32_t>(jobKind);
    return sendJob(handle, faxFile, recipients, count, FaxConnection::RecipientKind::PhFax, info,
                   false, FaxConnection::StepOrder::JobNumberFirst, jobNo);
}

// The info is a copy, so the caller's record stays as it was. Its wanted send time counts, since
// wantedTimeIsNow is false.
int SendFaxJobToServer(int handle, const char* faxFile, const FaxRecipient* recipients, int count,
                       AdvancedJobInfo info, char* jobNo)
{
    if (!recipientsWellFormed(recipients, count))
        return FAXGATE_BAD_ARGUMENT;
    return sendJob(handle, faxFile, recipients, count, FaxConnection::RecipientKind::Fax, info,
                   false, FaxConnection::StepOrder::ChecksFirst, jobNo);
}

int SendPHFaxJobToServer(int handle, const char* faxFile, const PhFaxRecipient* recipients,
                         int count, AdvancedJobInfo info, char* jobNo)
{
    if (!recipientsWellFormed(recipients, count))
        return FAXGATE_BAD_ARGUMENT;
    return sendJob(handle, faxFile, recipients, count, FaxConnection::RecipientKind::PhFax, info,
                   false, FaxConnection::StepOrder::JobNumberFirst, jobNo);
}

int CancelSendJob(int handle, const char* jobNo)
{
    // One byte of the field is kept for the closing zero. A null job number passes and reaches
    // cancelJob as an empty array.
    if (tooLong(jobNo, faxgate::kJobNumberSize - 1))
        return FAXGATE_BAD_ARGUMENT;
    FaxConnection* c = slot(handle);
    return c ? c->cancelJob(text(jobNo)) : FAXGATE_BAD_ARGUMENT;
}

// The count pointer is handed on untested, null included; only the handle is checked here.
int QueryResultForNewTasks(int handle, int* count)
{
    FaxConnection* c = slot(handle);
    return c ? c->queryResults(count) : FAXGATE_BAD_ARGUMENT;
}

int PickResultTask(int handle, ResultTask* task)
{
    FaxConnection* c = slot(handle);
    if (!c || !task)
        return FAXGATE_BAD_ARGUMENT;
    return c->pickResult(task);
}

int QueryResultForNewRecvTasks(int handle, int* count)
{
    FaxConnection* c = slot(handle);
    return c ? c->queryRecvTasks(count) : FAXGATE_BAD_ARGUMENT;
}

// The folder is decoded as UTF-8, so a path in another encoding has to be converted by the caller
// first.
int PickResultRecvTask(int handle, RecvTask* task, const char* localFolder)
{
    FaxConnection* c = slot(handle);
    if (!c || !task || !localFolder)
        return FAXGATE_BAD_ARGUMENT;
    return c->pickRecvTask(task, QString::fromUtf8(localFolder));
}

int CheckNewClientSoftware(int handle, const char* version, char* answerText)
{
    if (tooLong(version, faxgate::kRemoteNameSize - 1))
        return FAXGATE_BAD_ARGUMENT;
    FaxConnection* c = slot(handle);
    return c ? c->checkClientSoftware(text(version), answerText) : FAXGATE_BAD_ARGUMENT;
}

// Takes a Qt type despite its C linkage, which is why the header declares it for C++ only.
int QueryDownloadableNewClientFile(int handle, QStringList* names)
{
    FaxConnection* c = slot(handle);
    if (!c || !names)
        return FAXGATE_BAD_ARGUMENT;
    return c->queryClientFiles(names);
}

int DownloadNewClientFile(int handle, const char* fileName, const char* localFolder)
{
    if (tooLong(fileName, faxgate::kRemoteNameSize - 1))
        return FAXGATE_BAD_ARGUMENT;
    FaxConnection* c = slot(handle);
    // The null test for fileName is needed even after the length check, because tooLong lets null
    // pass.
    if (!c || !fileName || !localFolder)
        return FAXGATE_BAD_ARGUMENT;
    return c->downloadClientFile(fileName, QString::fromUtf8(localFolder));
}

// Each password may have up to 20 bytes; null is taken as an empty password.
int ModifyPassword(int handle, const char* oldPassword, const char* newPassword)
{
    if (tooLong(oldPassword, FaxConnection::kMaxPassword) ||
        tooLong(newPassword, FaxConnection::kMaxPassword))
        return FAXGATE_BAD_ARGUMENT;
    FaxConnection* c = slot(handle);
    return c ? c->modifyPassword(text(oldPassword), text(newPassword)) : FAXGATE_BAD_ARGUMENT;
}

int ModifyUserSetting(int handle, UserSetting setting)
{
    // The text needs a zero within its 100 bytes, which leaves 99 for content. The record is
    // passed by value, so only the text's ending has to be tested, not a pointer.
    if (!std::memchr(setting.text, '\0', sizeof setting.text))
        return FAXGATE_BAD_ARGUMENT;
    FaxConnection* c = slot(handle);
    return c ? c->modifyUserSetting(setting) : FAXGATE_BAD_ARGUMENT;
}

// Overwrites the whole record, so call it before setting fields of your own. A null pointer is
// ignored and still answers 0.
int InitAdvancedJobInfo(AdvancedJobInfo* info)
{
    if (info)
        *info = faxgate::defaultJobInfo(time(nullptr));
    return 0;
}

// Answers 0 in either case; with a null out nothing is converted.
int MakeUTime(time_t timeValue, FaxTime* out)
{
    if (out)
        *out = faxgate::makeUTime(timeValue);
    return 0;
}

} // extern "C"
