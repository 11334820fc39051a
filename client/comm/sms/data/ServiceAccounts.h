#pragma once

#include <QString>

class TDM_ClientForm;
class TDM_ToolsForm;

namespace kestrel {
class DataSet;
}

// The company's SMS or fax service account and its send log, as the tools module holds
// them (Node_UserDataSet and Node_InfoDataSet, Fax_UserDataSet and Fax_InfoDataSet). The
// account's password is written here only when the user types a new one; no client ever
// reads it back, the data side uses it where the service needs it.
class ServiceAccounts
{
public:
    enum class Kind
    {
        Sms,
        Fax
    };

    // Throws ClientError when the tools module is missing.
    ServiceAccounts(TDM_ClientForm& client, Kind kind);

    TDM_ClientForm& client() const { return m_client; }
    Kind kind() const { return m_kind; }
    QString typeName() const; // "Node" or "Fax"
    kestrel::DataSet* accounts() const;
    kestrel::DataSet* log() const;
    // Opens both sets when they are closed (the log for the user's rights group).
    void openIfClosed();

    bool hasAccount() const;
    QString accountName() const;
    QString enterpriseCode() const;

    // Puts the account set into insert mode with a new row when it is empty, else into
    // edit mode on its current row (one account per kind).
    void beginEdit();
    // Accounts of either kind with that name, the one being edited not counted: the name
    // is the table's key for both kinds.
    int sameNames(const QString& name);
    // Saves the edited account with its type and, when newPassword is not empty, its new
    // password, in one update. Raises ClientError on a refusal; the edit stays.
    void save(const QString& newPassword);
    // Stores a new password of the saved account; false after the error dialog.
    bool storePassword(const QString& newPassword);
    void discard();

    // The sum of Node_Count over the log rows shown.
    int logCountSum() const;

    // Appends the log row of one send and applies it; false after the error dialog (the
    // row is dropped then). numbers: joined by ","; count: numbers in it.
    bool logSend(const QString& numbers, const QString& content, int count);

private:
    TDM_ClientForm& m_client;
    Kind m_kind;
    TDM_ToolsForm* m_tools;
    QString m_storedName; // the edited account's name as stored; empty for a new one
};
