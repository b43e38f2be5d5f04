#pragma once
// Reading keyed archives (see KeyedArchiver.h for the layout).
//
// A record is read by its class's factory, which gets a KeyedUnarchiver on the record's
// dictionary. No initialiser runs: a missing key reads 0, false, an empty string or a null
// object. Reading is strict and total: a value of the wrong type, an unknown class name, a
// record of another class than asked for, garbage or truncated data make the whole read fail
// with a message; it never crashes.
#include "foundation/KeyedArchiver.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Archive class name -> factory. Thread-safe. Register every archivable class before reading
// (a record library registers its classes from one function its users call at start-up).
class KeyedClassRegistry {
public:
    using Factory = std::function<ArchivablePtr(KeyedUnarchiver&)>;

    static void registerClass(const QString& className, Factory factory);
    // Uses T::decodeWithCoder(KeyedUnarchiver&) when T has it, else the constructor T(KeyedUnarchiver&).
    template <class T>
    static void registerClass(const QString& className);
    static bool isRegistered(const QString& className);
    static Factory factory(const QString& className);
};

class KeyedUnarchiver {
public:
    // Deepest nesting of records, arrays and dictionaries accepted.
    static constexpr int maxDepth() { return 128; }

    bool containsValueForKey(const QString& key) const;
    QStringList allKeys() const;

    // Integers accept integer and real values (reals are truncated; out of range fails);
    // decodeDouble accepts integers and reals; decodeBool accepts booleans and integers.
    int decodeInt(const QString& key);
    qint64 decodeInt64(const QString& key);
    double decodeDouble(const QString& key);
    float decodeFloat(const QString& key) { return static_cast<float>(decodeDouble(key)); }
    bool decodeBool(const QString& key);
    QString decodeString(const QString& key);
    QByteArray decodeData(const QString& key);
    QDateTime decodeDate(const QString& key);
    QColor decodeColor(const QString& key); // invalid QColor when missing
    QImage decodeImage(const QString& key); // null QImage when missing
    ArchivablePtr decodeObject(const QString& key);
    // Fails the read when the stored record is not a T.
    template <class T>
    std::shared_ptr<T> decodeObject(const QString& key);
    QVariantList decodeArray(const QString& key);
    QVariantMap decodeDictionary(const QString& key);
    QVariant decodeValue(const QString& key);
    // A list of records that must all be T (nothing else in the list).
    template <class T>
    std::vector<std::shared_ptr<T>> decodeObjects(const QString& key);

    // A record may reject its own data; the whole read fails with this message.
    void failWithError(const QString& message);
    bool failed() const;
    QString error() const;

    // The root value (a record as archiveObjectValue, a QVariantMap, ...); an invalid QVariant on failure.
    static QVariant unarchiveObjectWithData(const QByteArray& data, QString* error = nullptr);
    static QVariant unarchiveObjectWithFile(const QString& path, QString* error = nullptr);
    // The root record when it is a T; null (with a message) otherwise.
    template <class T>
    static std::shared_ptr<T> unarchiveRootObject(const QByteArray& data, QString* error = nullptr);
    template <class T>
    static std::shared_ptr<T> unarchiveRootObjectWithFile(const QString& path, QString* error = nullptr);

    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

private:
    friend struct KeyedUnarchiverAccess;
    struct State;
    KeyedUnarchiver(std::shared_ptr<State> state, QVariantMap fields, QString className, int depth);
    bool typeMismatch(const QString& key, const char* expected);
    std::shared_ptr<State> state_;
    QVariantMap fields_;
    QString className_;
    int depth_ = 0;
};

// ---- templates ----

namespace keyed_detail {
template <class T, class = void>
struct HasDecodeWithCoder : std::false_type {
};
template <class T>
struct HasDecodeWithCoder<T, std::void_t<decltype(T::decodeWithCoder(std::declval<KeyedUnarchiver&>()))>>
    : std::true_type {
};
} // namespace keyed_detail

template <class T>
void KeyedClassRegistry::registerClass(const QString& className)
{
    registerClass(className, [](KeyedUnarchiver& coder) -> ArchivablePtr {
        if constexpr (keyed_detail::HasDecodeWithCoder<T>::value)
            return T::decodeWithCoder(coder);
        else
            return std::make_shared<T>(coder);
    });
}

template <class T>
std::shared_ptr<T> KeyedUnarchiver::decodeObject(const QString& key)
{
    ArchivablePtr object = decodeObject(key);
    if (!object)
        return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        failWithError(QStringLiteral("value for key \"%1\" is a record of class %2, not of the class asked for")
                          .arg(key, object->archiveClassName()));
    return typed;
}

template <class T>
std::vector<std::shared_ptr<T>> KeyedUnarchiver::decodeObjects(const QString& key)
{
    std::vector<std::shared_ptr<T>> result;
    const QVariantList list = decodeArray(key);
    for (const QVariant& v : list) {
        auto typed = archiveObjectFromValue<T>(v);
        if (!typed) {
            failWithError(
                QStringLiteral("array for key \"%1\" holds a value that is not a record of the class asked for")
                    .arg(key));
            return {};
        }
        result.push_back(std::move(typed));
    }
    return result;
}

template <class T>
std::shared_ptr<T> KeyedUnarchiver::unarchiveRootObject(const QByteArray& data, QString* error)
{
    QVariant root = unarchiveObjectWithData(data, error);
    if (!root.isValid())
        return nullptr;
    auto typed = archiveObjectFromValue<T>(root);
    if (!typed && error)
        *error = QStringLiteral("the archive's root is not a record of the class asked for");
    return typed;
}

template <class T>
std::shared_ptr<T> KeyedUnarchiver::unarchiveRootObjectWithFile(const QString& path, QString* error)
{
    QVariant root = unarchiveObjectWithFile(path, error);
    if (!root.isValid())
        return nullptr;
    auto typed = archiveObjectFromValue<T>(root);
    if (!typed && error)
        *error = QStringLiteral("the archive's root is not a record of the class asked for");
    return typed;
}
