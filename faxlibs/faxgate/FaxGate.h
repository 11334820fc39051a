// FaxGate: client library of the network fax server.
//
// Every export answers with an integer: 0 success (or a count), negative codes for failures.
// The records below are the caller's in-memory forms; they are laid out so that their offsets
// are the documented ones without any packing, and the library serialises them field by field
// (little-endian) when they go on the wire. Texts are zero-terminated UTF-8; length limits
// count the bytes that travel in the fixed-width wire fields.
#pragma once

#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
#include <QStringList>
#endif

#if defined(__GNUC__)
#define FAXGATE_EXPORT __attribute__((visibility("default")))
#else
#define FAXGATE_EXPORT
#endif

enum FaxGateResult
{
    FAXGATE_OK = 0,
    FAXGATE_LOGIN_REFUSED = -1,
    FAXGATE_BAD_ARGUMENT = -3,    // bad handle or a text over its limit
    FAXGATE_EXCHANGE_FAILED = -4, // not logged in, or the exchange failed or was malformed
    FAXGATE_BAD_FAX_FILE = -5,    // not a .TIF file, or the server refused the job
    FAXGATE_UPLOAD_FAILED = -6,
    FAXGATE_LIST_EMPTY = -7,
    FAXGATE_BAD_FAX_NUMBER = -8,
    FAXGATE_NO_SLOT = -9, // no connection slot, or the local file was not created
    FAXGATE_CHANGE_REFUSED = -10
};

// Year, month (1-12), day, hour, minute, second; local time.
typedef struct FaxTime
{
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
} FaxTime;

typedef struct FaxRecipient
{
    char faxNumber[28]; // digits and '-', at most 27 bytes
    unsigned char passThrough[4];
} FaxRecipient;

typedef struct PhFaxRecipient
{
    char faxNumber[28];
    char recipientName[52];
    char recipientNote[52];
    unsigned char passThrough[4];
} PhFaxRecipient;

typedef struct AdvancedJobInfo
{
    uint32_t jobKind;       // 1 or 2
    uint32_t option4;       // job record offset 44
    char text8[28];         // job record offset 16
    uint32_t option36;      // 0..3, job record offset 176
    FaxTime wantedSendTime; // local time
    uint32_t option52;      // job record offset 200
    uint32_t option56;      // job record offset 204
    char text60[100];       // job record offset 208
    uint32_t option160;     // job record offset 308
    uint32_t promptVoice;   // 1: upload promptVoiceFile with the job
    char promptVoiceFile[240];
    uint32_t option408;
    int32_t option412;
    int32_t option416;
    int32_t option420;
    int32_t option424;
    char text428[4];
    char text432[60];
} AdvancedJobInfo;

typedef struct ResultTask
{
    unsigned char data[48];
} ResultTask;

typedef struct RecvTask
{
    unsigned char head[164];
    char fileName[120]; // as the server names it, possibly with a folder part
} RecvTask;

typedef struct UserInfo
{
    unsigned char data[336];
} UserInfo;

typedef struct UserSetting
{
    uint32_t value0;
    uint32_t value4;
    char text[100]; // at most 99 bytes
} UserSetting;

#ifdef __cplusplus
static_assert(sizeof(FaxTime) == 12);
static_assert(sizeof(FaxRecipient) == 32);
static_assert(sizeof(PhFaxRecipient) == 136);
static_assert(sizeof(AdvancedJobInfo) == 492);
static_assert(sizeof(ResultTask) == 48);
static_assert(sizeof(RecvTask) == 284);
static_assert(sizeof(UserInfo) == 336);
static_assert(sizeof(UserSetting) == 108);
extern "C" {
#endif

FAXGATE_EXPORT int OpenConnection(int* handle, const char* address, int port, const char* user,
                                  const char* extension, const char* password);
FAXGATE_EXPORT int OpenConnectionEx(int* handle, const char* address, int port, const char* user,
                                    const char* password, int waitSeconds, int logFlag);
FAXGATE_EXPORT int CloseConnection(int handle);
FAXGATE_EXPORT int GetUserInfo(int handle, UserInfo* info);
FAXGATE_EXPORT int SendFaxToServer(int handle, const char* faxFile, int unused,
                                   const FaxRecipient* recipients, int count, char* jobNo);
FAXGATE_EXPORT int SendPHFaxToServer(int handle, const char* faxFile, int jobKind,
                                     const PhFaxRecipient* recipients, int count, char* jobNo);
FAXGATE_EXPORT int SendFaxJobToServer(int handle, const char* faxFile,
                                      const FaxRecipient* recipients, int count,
                                      AdvancedJobInfo info, char* jobNo);
FAXGATE_EXPORT int SendPHFaxJobToServer(int handle, const char* faxFile,
                                        const PhFaxRecipient* recipients, int count,
                                        AdvancedJobInfo info, char* jobNo);
FAXGATE_EXPORT int CancelSendJob(int handle, const char* jobNo);
FAXGATE_EXPORT int QueryResultForNewTasks(int handle, int* count);
FAXGATE_EXPORT int PickResultTask(int handle, ResultTask* task);
FAXGATE_EXPORT int QueryResultForNewRecvTasks(int handle, int* count);
FAXGATE_EXPORT int PickResultRecvTask(int handle, RecvTask* task, const char* localFolder);
FAXGATE_EXPORT int CheckNewClientSoftware(int handle, const char* version, char* answerText);
#ifdef __cplusplus
// The caller's list of names, to which the offered file names are appended.
FAXGATE_EXPORT int QueryDownloadableNewClientFile(int handle, QStringList* names);
#endif
FAXGATE_EXPORT int DownloadNewClientFile(int handle, const char* fileName, const char* localFolder);
FAXGATE_EXPORT int ModifyPassword(int handle, const char* oldPassword, const char* newPassword);
FAXGATE_EXPORT int ModifyUserSetting(int handle, UserSetting setting);
FAXGATE_EXPORT int InitAdvancedJobInfo(AdvancedJobInfo* info);
FAXGATE_EXPORT int MakeUTime(time_t timeValue, FaxTime* out);

#ifdef __cplusplus
}
#endif
