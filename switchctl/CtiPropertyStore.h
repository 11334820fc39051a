#pragma once

#include "VocalineOcxExport.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// Where the control keeps its saved properties: the host supplies the store, the control
// reads each saved property back from it at creation and writes it on every change.
class VOCALINEOCX_EXPORT CtiPropertyStore
{
public:
    virtual ~CtiPropertyStore();
    virtual QVariant value(const QString& name, const QVariant& defaultValue) const = 0;
    virtual void setValue(const QString& name, const QVariant& value) = 0;
};

// Keeps the properties in memory only (hosts that save them their own way, tests).
class VOCALINEOCX_EXPORT MemoryPropertyStore : public CtiPropertyStore
{
public:
    QVariant value(const QString& name, const QVariant& defaultValue) const override;
    void setValue(const QString& name, const QVariant& value) override;
    bool contains(const QString& name) const { return m_values.contains(name); }

private:
    QHash<QString, QVariant> m_values;
};

// Keeps the properties in a QSettings group. The file holds the switch password, so it is
// made readable by its owner only.
class VOCALINEOCX_EXPORT SettingsPropertyStore : public CtiPropertyStore
{
public:
    // Uses the application's default settings when no file is given.
    explicit SettingsPropertyStore(const QString& iniFile = {},
                                   const QString& group = QStringLiteral("CTISrv"));
    ~SettingsPropertyStore() override;
    QVariant value(const QString& name, const QVariant& defaultValue) const override;
    void setValue(const QString& name, const QVariant& value) override;

private:
    std::unique_ptr<QSettings> m_settings;
    QString m_group;
};
