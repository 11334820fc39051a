/*
 * Connects itself to the signals that an object's own class declares and turns each emission into
 * three parallel lists: name, arguments and formatted text. It has no slots; made-up method ids
 * lead each signal to qt_metacall, which maps the id back through m_signals and passes the raw
 * arguments to record. The source must stay alive while signals arrive, because only a plain
 * pointer to it is kept.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

// Records every signal of an object, in emission order, as "name(arg,arg,...)"; byte
// arrays appear as "<n bytes>". Like QSignalSpy, but across all signals at once.
class EventRecorder : public QObject
{
public:
    explicit EventRecorder(QObject* source) : m_source(source)
    {
        const QMetaObject* mo = source->metaObject();
        const int base = QObject::staticMetaObject.methodCount();
        // Starting at methodOffset leaves out inherited signals such as destroyed.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            if (mo->method(i).methodType() != QMetaMethod::Signal)
                continue;
            m_signals.append(i);
            // Ids start just past QObject's methods, so the first signal gets base + 0 and arrives
            // in qt_metacall as 0 once QObject has taken off its own count. A direct connection
            // keeps emission order and runs while the argument pointers are valid.
            QMetaObject::connect(source, i, this, base + int(m_signals.size()) - 1,
                                 Qt::DirectConnection);
        }
    }

    QStringList events;
    QList<QVariantList> arguments;
    QStringList names;
    // Runs inside the signal, before the next one (the control's events are synchronous).
    std::function<void(const QString& name, const QVariantList& args)> onEvent;

    void clear()
    {
        events.clear();
        arguments.clear();
        names.clear();
    }

    QStringList only(const QString& name) const
    {
        QStringList out;
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i) == name)
                out.append(events.at(i));
        }
        return out;
    }

    int qt_metacall(QMetaObject::Call call, int id, void** a) override
    {
        id = QObject::qt_metacall(call, id, a);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id < m_signals.size())
            record(m_source->metaObject()->method(m_signals.at(id)), a);
        return -1;
    }

private:
    void record(const QMetaMethod& m, void** a)
    {
        QVariantList args;
        QStringList shown;
        for (int j = 0; j < m.parameterCount(); ++j) {
            const QMetaType type = m.parameterMetaType(j);
            // a[0] is the slot for the return value, so argument j is at a[j + 1]; the QVariant
            // holds a copy.
            const QVariant v(type, a[j + 1]);
            args.append(v);
            if (type.id() == QMetaType::QByteArray)
                shown.append(QStringLiteral("<%1 bytes>").arg(v.toByteArray().size()));
            else if (type.id() == QMetaType::UChar)
                shown.append(QString::number(v.value<uchar>()));
            else if (type.id() == QMetaType::QVariant)
                shown.append(v.value<QVariant>().toString());
            else
                shown.append(v.toString());
        }
        const QString name = QString::fromLatin1(m.name());
        names.append(name);
        arguments.append(args);
        events.append(name + QLatin1Char('(') + shown.join(QLatin1Char(',')) + QLatin1Char(')'));
        // Called after the lists are filled, so the callback finds its own event last.
        if (onEvent)
            onEvent(name, args);
    }

    QObject* m_source;
    QList<int> m_signals;
};
