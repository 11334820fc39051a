/*
 * Keeps named properties either in a hash in memory or in one group of a settings file, behind the
 * same value and setValue pair. A caller can swap the stores, since both hand back the default for
 * a name that was not stored.
 */
#include "CtiPropertyStore.h"

#include <QFile>
#include <QSettings>

CtiPropertyStore::~CtiPropertyStore() = default;

QVariant MemoryPropertyStore::value(const QString& name, const QVariant& defaultValue) const
{
    return m_values.value(name, defaultValue);
}

void MemoryPropertyStore::setValue(const QString& name, const QVariant& value)
{
    m_values.insert(name, value);
}

SettingsPropertyStore::SettingsPropertyStore(const QString& iniFile, const QString& group)
    : m_settings(iniFile.isEmpty() ? std::make_unique<QSettings>()
                                   : std::make_unique<QSettings>(iniFile, QSettings::IniFormat)),
      m_group(group)
{
}

SettingsPropertyStore::~SettingsPropertyStore() = default;

QVariant SettingsPropertyStore::value(const QString& name, const QVariant& defaultValue) const
{
    const QVariant v = m_settings->value(m_group + QLatin1Char('/') + name);
    // Validity is tested, not emptiness, so a stored empty string is returned instead of the
    // default.
    return v.isValid() ? v : defaultValue;
}

void SettingsPropertyStore::setValue(const QString& name, const QVariant& value)
{
    m_settings->setValue(m_group + QLatin1Char('/') + name, value);
    // Written out at once, so the permissions below are applied after the new value has been
    // flushed.
    m_settings->sync();
    QFile::setPermissions(m_settings->fileName(), QFile::ReadOwner | QFile::WriteOwner);
}
