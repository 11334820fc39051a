/*
 * Runs an edit dialog's OK and close through the steps object it was given, with m_closed blocking
 * both until reopen().
 */
#include "SetFormProtocol.h"

#include "ClientError.h"

#include <exception>

QString SetFormProtocol::updateErrorText(const QString& message)
{
    return QStringLiteral("更新数据出错，错误信息如下：\r") + message;
}

QString SetFormProtocol::cancelErrorText(const QString& message)
{
    return QStringLiteral("取消操作时出错，错误信息如下：\r'") + message + QStringLiteral("'");
}

QString SetFormProtocol::noActionText()
{
    return QStringLiteral("请指定处理的动作！");
}

void SetFormProtocol::confirm()
{
    if (m_closed) {
        return;
    }
    if (m_steps.actionCode() == ActionNotSet) {
        // the opener's fault: there is nothing the user could put right
        close(false);
        // Thrown after the close, so the caller gets the error with the cancel step already run.
        throw ClientError(updateErrorText(noActionText()));
    }
    try {
        if (!m_steps.checkData()) {
            return;
        }
        m_steps.saveData();
    } catch (...) {
        m_steps.reportError(updateErrorText(ClientError::textOf(std::current_exception())));
        return;
    }
    close(true);
}

void SetFormProtocol::close(bool accepted)
{
    if (m_closed) {
        return;
    }
    // Set before the steps run, so a close() made from inside cancelData() or finishClose()
    // returns at once.
    m_closed = true;
    try {
        m_steps.cancelData();
    } catch (...) {
        // A failed cancel is reported but does not keep the window open.
        m_steps.reportError(cancelErrorText(ClientError::textOf(std::current_exception())));
    }
    m_steps.finishClose(accepted);
}
