#pragma once

#include <QString>

// The steps an edit dialog lends to its OK/Cancel protocol.
class ISetFormSteps
{
public:
    virtual ~ISetFormSteps() = default;
    virtual int actionCode() const = 0;
    virtual bool checkData() = 0;
    virtual void saveData() = 0;
    virtual void cancelData() = 0;
    // Takes the window down (the modal run ends); called once per close.
    virtual void finishClose(bool accepted) = 0;
    virtual void reportError(const QString& text) = 0;
};

// The edit dialog's protocol. OK runs check, save and close in that order; every close,
// whatever its road (OK, Cancel, the close button, Esc, a failure), goes through close(),
// which runs the cancel step exactly once, so cancel must only discard what is still
// pending.
class SetFormProtocol
{
public:
    static constexpr int ActionNotSet = -1;
    static constexpr int ActionNew = 0;
    static constexpr int ActionEdit = 1;

    explicit SetFormProtocol(ISetFormSteps& steps) : m_steps(steps) {}

    // OK. A failing check keeps the dialog open with the user's input; a passing one
    // saves and closes. An error of the check or the save (a save the server refused) is
    // reported as "更新数据出错，错误信息如下：\r" + message and the dialog stays open with
    // what the user typed and the change log, cancelling nothing: the cause may be put
    // right and OK clicked again, so a save step must find its own earlier, refused
    // writing and not add it twice. OK without an action code closes the dialog
    // (cancelling its edits) and raises ClientError with that text.
    void confirm();
    // The one close path; a second call while closed does nothing.
    void close(bool accepted);
    // The dialog is shown again: it may be closed again.
    void reopen() { m_closed = false; }
    bool isClosed() const { return m_closed; }

    static QString updateErrorText(const QString& message);
    static QString cancelErrorText(const QString& message);
    static QString noActionText();

private:
    ISetFormSteps& m_steps;
    bool m_closed = false;
};
