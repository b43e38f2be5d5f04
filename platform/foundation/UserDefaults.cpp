/*
 * Keeps settings in a QSettings store, with registered values held in memory as the fallback for
 * keys the store lacks. The typed getters convert what objectForKey returns, so they lock only
 * through it. The test scope points the shared instance at a temporary file for its lifetime.
 */
#include "foundation/UserDefaults.h"

#include <QSettings>
#include <QTemporaryDir>

UserDefaults::UserDefaults() = default;
UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standardUserDefaults()
{
    static UserDefaults defaults;
    return defaults;
}

QSettings& UserDefaults::settings() const
{
    // Opened on first use, so useStorageFile can pick the file beforehand. Takes no lock itself:
    // callers must already hold m_mutex.
    if (!m_settings) {
        if (m_file.isEmpty())
            m_settings = std::make_unique<QSettings>();
        else
            m_settings = std::make_unique<QSettings>(m_file, QSettings::IniFormat);
    }
    return *m_settings;
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const QVariant v = settings().value(key);
    return v.isValid() ? v : m_registered.value(key);
}

QString UserDefaults::stringForKey(const QString& key) const
{
    return objectForKey(key).toString();
}

// A string other than "true" counts by its integer value: "1" gives true, while "yes" parses to 0
// and gives false.
bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    // INI files hand booleans back as strings.
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("true") || v.toString().toLongLong() != 0;
    return v.toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    return objectForKey(key).toLongLong();
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return objectForKey(key).toDouble();
}

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    std::lock_guard lock(m_mutex);
    // An invalid value removes the stored entry, so a registered default for the key shows through
    // again.
    if (!value.isValid())
        settings().remove(key);
    else
        settings().setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    std::lock_guard lock(m_mutex);
    settings().remove(key);
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    settings().sync();
    return settings().status() == QSettings::NoError;
}

void UserDefaults::useStorageFile(const QString& path)
{
    std::lock_guard lock(m_mutex);
    // Pending changes must reach the old store before it is dropped. Registered values go too, so
    // callers have to register them again after switching.
    if (m_settings)
        m_settings->sync();
    m_settings.reset();
    m_file = path;
    m_registered.clear();
}

struct UserDefaultsTestScope::Impl {
    QTemporaryDir dir;
};

UserDefaultsTestScope::UserDefaultsTestScope() : m_impl(std::make_unique<Impl>())
{
    UserDefaults::standardUserDefaults().useStorageFile(m_impl->dir.filePath(QStringLiteral("defaults.ini")));
}

UserDefaultsTestScope::~UserDefaultsTestScope()
{
    // This body runs before m_impl is destroyed, so the final sync happens while the temporary
    // folder still exists.
    UserDefaults::standardUserDefaults().useStorageFile({});
}

QString UserDefaultsTestScope::path() const
{
    return m_impl->dir.filePath(QStringLiteral("defaults.ini"));
}
