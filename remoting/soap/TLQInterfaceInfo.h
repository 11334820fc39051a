#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// The description of an invokable interface: what the proxy and the invoker need to turn a call
// into an envelope and back (operation names, parameter names and kinds, result kind).
enum class TLQTypeKind
{
    None,     // no result
    WideText, // QString
    AnsiText, // 8-bit text; UTF-8 on this platform, a QString in C++
    Int32,    // qint32
    DateTime, // QDateTime
    Variant   // QVariant of any kind LQValue lists
};

struct TLQParamInfo
{
    QString Name;
    TLQTypeKind Kind = TLQTypeKind::Variant;
};

struct TLQMethodInfo
{
    QString Name;
    QList<TLQParamInfo> Params;
    TLQTypeKind Result = TLQTypeKind::None;
};

struct TLQInterfaceInfo
{
    QString Name;
    QUuid IID;
    QList<TLQMethodInfo> Methods;

    const TLQMethodInfo* FindMethod(const QString& name) const
    {
        for (const TLQMethodInfo& method : Methods) {
            if (method.Name == name)
                return &method;
        }
        return nullptr;
    }
};
