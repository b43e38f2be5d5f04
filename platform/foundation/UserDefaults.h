#pragma once
// User defaults on QSettings. Tests switch to a temporary file with UserDefaultsTestScope.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <mutex>

class QSettings;

class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();

    // Values from registerDefaults answer when nothing is stored for the key.
    void registerDefaults(const QVariantMap& defaults);

    QVariant objectForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;      // false when absent
    qint64 integerForKey(const QString& key) const; // 0 when absent
    double doubleForKey(const QString& key) const;  // 0 when absent

    void setObject(const QVariant& value, const QString& key);
    void setBool(bool value, const QString& key) { setObject(value, key); }
    void setInteger(qint64 value, const QString& key) { setObject(value, key); }
    void setDouble(double value, const QString& key) { setObject(value, key); }
    void setString(const QString& value, const QString& key) { setObject(value, key); }
    void removeObjectForKey(const QString& key);
    bool synchronize();

    // Redirects storage to an INI file (empty: back to the application's settings).
    void useStorageFile(const QString& path);

private:
    UserDefaults();
    ~UserDefaults();
    QSettings& settings() const;

    mutable std::recursive_mutex m_mutex;
    mutable std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
    QString m_file;
};

// While alive, the standard defaults live in a fresh temporary file.
class UserDefaultsTestScope {
public:
    UserDefaultsTestScope();
    ~UserDefaultsTestScope();
    UserDefaultsTestScope(const UserDefaultsTestScope&) = delete;
    UserDefaultsTestScope& operator=(const UserDefaultsTestScope&) = delete;
    QString path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
