#pragma once
// Keyed archives: records encode their fields by key into a binary property list.
//
// Layout of an archive: the root dictionary {"$archiver": "KeyedArchive", "$version": 1,
// "root": value}. A record is a dictionary holding its fields plus "$class" (its archive
// class name). Colours are {"$class": "Color", "r","g","b","a": reals 0..1}; pictures are
// {"$class": "Image", "data": PNG bytes}; a plain dictionary that itself holds a "$class" key
// is wrapped as {"$class": "Dictionary", "entries": {...}}, so no plain value reads back as a
// record. Everything else is stored as the plain property-list value.
//
// Values inside arrays and dictionaries are QVariants: strings, qint64/int, double, bool,
// QByteArray, QDateTime, QColor, QImage, QVariantList, QVariantMap and records wrapped with
// archiveObjectValue(). A null record, a null string, an invalid colour and a null image are
// not stored at all, so they read back as "nothing".
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class KeyedArchiver;
class KeyedUnarchiver;

// A record that can be written to and read from a keyed archive. Reading goes through the
// class registry (KeyedUnarchiver.h): a decoding constructor T(KeyedUnarchiver&) or a static
// T::decodeWithCoder(KeyedUnarchiver&) returning std::shared_ptr<T>.
class Archivable {
public:
    virtual ~Archivable() = default;
    // The class name stored under "$class" and looked up in the registry when reading.
    virtual QString archiveClassName() const = 0;
    // Not const: a record may update its own fields while it is saved (its media names).
    virtual void encodeWithCoder(KeyedArchiver& coder) = 0;
};

using ArchivablePtr = std::shared_ptr<Archivable>;
Q_DECLARE_METATYPE(ArchivablePtr)

// A record as a value inside a QVariantList / QVariantMap; a null pointer gives an invalid QVariant.
QVariant archiveObjectValue(const ArchivablePtr& object);
// The record held by such a value, or null.
ArchivablePtr archiveObjectFromValue(const QVariant& value);
template <class T>
std::shared_ptr<T> archiveObjectFromValue(const QVariant& value)
{
    return std::dynamic_pointer_cast<T>(archiveObjectFromValue(value));
}

class KeyedArchiver {
public:
    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    void encodeInt(const QString& key, qint64 value);
    void encodeDouble(const QString& key, double value);
    void encodeFloat(const QString& key, float value) { encodeDouble(key, value); }
    void encodeBool(const QString& key, bool value);
    void encodeString(const QString& key, const QString& value);
    void encodeData(const QString& key, const QByteArray& value);
    void encodeColor(const QString& key, const QColor& value);
    void encodeImage(const QString& key, const QImage& value);
    void encodeObject(const QString& key, const ArchivablePtr& object);
    void encodeArray(const QString& key, const QVariantList& values);
    void encodeDictionary(const QString& key, const QVariantMap& values);
    // Any value of the kinds listed at the top of this file.
    void encodeValue(const QString& key, const QVariant& value);

    template <class T>
    void encodeObjects(const QString& key, const std::vector<std::shared_ptr<T>>& objects)
    {
        QVariantList list;
        for (const auto& o : objects)
            if (o)
                list.append(archiveObjectValue(o));
        encodeArray(key, list);
    }

    // False once something could not be encoded (an unsupported value, a deep cycle of records);
    // error() tells what.
    bool failed() const;
    QString error() const;

    // The archive of a root value (a record value, a dictionary, a list, ...). Empty on failure.
    static QByteArray archivedData(const QVariant& root, QString* error = nullptr);
    static QByteArray archivedDataWithRootObject(const ArchivablePtr& root, QString* error = nullptr);
    // Writes the archive to a temporary file in the path's folder and renames it into place.
    static bool archiveRootObject(const QVariant& root, const QString& path, QString* error = nullptr);
    static bool archiveRootObject(const ArchivablePtr& root, const QString& path, QString* error = nullptr);

private:
    friend struct KeyedArchiverAccess;
    struct State;
    KeyedArchiver(std::shared_ptr<State> state, int depth);
    // Fields go straight into the archive's property list, as the entries of one dictionary.
    std::shared_ptr<State> state_;
    size_t fields_ = 0;
    int depth_ = 0;
};
