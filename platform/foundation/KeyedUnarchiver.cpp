/*
 * Rebuilds values and records from a property list. unarchive() checks the outer dictionary and
 * passes its root to decode(), which walks lists and dictionaries recursively. A dictionary with a
 * "$class" becomes a dictionary, colour or picture, or goes to the factory registered for that
 * name, with a KeyedUnarchiver over its raw fields. The factory calls the decode methods, and
 * those for nested values lead back into decode(). One State is shared by all coders of a read:
 * its first error makes later decoding return defaults, and the whole read then gives an invalid
 * QVariant. Classes must be registered before an archive that names them is read.
 */
#include "foundation/KeyedUnarchiver.h"

#include "foundation/PropertyList.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>

namespace {

const QString kClassKey = QStringLiteral("$class");

// Shared by the whole process; the mutex guards each access to the table.
struct Registry {
    std::mutex mutex;
    QHash<QString, KeyedClassRegistry::Factory> factories;
};

// Created on first use, so a class may register itself from a static initialiser in another source
// file, whatever order those run in.
Registry& registry()
{
    static Registry r;
    return r;
}

// Integers count as well as reals, so a colour component stored as the integer 1 is accepted.
// Booleans do not.
bool isNumber(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Double;
}

} // namespace

// ---- registry ----

void KeyedClassRegistry::registerClass(const QString& className, Factory factory)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Registering a name again replaces the earlier factory.
    r.factories.insert(className, std::move(factory));
}

bool KeyedClassRegistry::isRegistered(const QString& className)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.factories.contains(className);
}

KeyedClassRegistry::Factory KeyedClassRegistry::factory(const QString& className)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Returns a copy, or an empty factory for an unknown name. The lock is gone before the caller
    // runs it, which matters because reading a nested record comes back here and locking this
    // mutex twice in one thread would deadlock.
    return r.factories.value(className);
}

// ---- unarchiver ----

struct KeyedUnarchiver::State {
    QString error;
    // The first message stays; a later failure does not overwrite it.
    void fail(const QString& message)
    {
        if (error.isEmpty())
            error = message;
    }
};

struct KeyedUnarchiverAccess {
    // Turns a stored value back into its QVariant form (records, colours, pictures).
    static QVariant decode(KeyedUnarchiver::State& state, const std::shared_ptr<KeyedUnarchiver::State>& shared,
                           const QVariant& raw, int depth)
    {
        // Throughout these functions an invalid QVariant means failure, as no stored value decodes
        // to one.
        if (!state.error.isEmpty())
            return {};
        // Bounds the recursion on archives nested very deeply, which could otherwise exhaust the
        // stack.
        if (depth > KeyedUnarchiver::maxDepth()) {
            state.fail(QStringLiteral("archive is nested too deeply"));
            return {};
        }
        switch (raw.typeId()) {
        case QMetaType::QVariantList: {
            const QVariantList in = raw.toList();
            QVariantList out;
            out.reserve(in.size());
            for (const QVariant& item : in) {
                QVariant v = decode(state, shared, item, depth + 1);
                // One unreadable item discards the whole list, so callers do not receive a
                // shortened one.
                if (!v.isValid())
                    return {};
                out.append(std::move(v));
            }
            return out;
        }
        case QMetaType::QVariantMap:
            return decodeMap(state, shared, raw.toMap(), depth);
        case QMetaType::Bool:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QDateTime:
            return raw;
        default:
            state.fail(QStringLiteral("archive holds a value of an unsupported type"));
            return {};
        }
    }

    // Does not look at "$class", so a wrapped dictionary keeps that key as ordinary data. The
    // values still go through decode(), so a record inside the dictionary is built as usual.
    static QVariant decodePlainMap(KeyedUnarchiver::State& state, const std::shared_ptr<KeyedUnarchiver::State>& shared,
                                   const QVariantMap& in, int depth)
    {
        QVariantMap out;
        for (auto it = in.cbegin(); it != in.cend(); ++it) {
            QVariant v = decode(state, shared, it.value(), depth + 1);
            if (!v.isValid())
                return {};
            out.insert(it.key(), std::move(v));
        }
        return out;
    }

    static QVariant decodeMap(KeyedUnarchiver::State& state, const std::shared_ptr<KeyedUnarchiver::State>& shared,
                              const QVariantMap& in, int depth)
    {
        const auto cls = in.constFind(kClassKey);
        if (cls == in.cend())
            return decodePlainMap(state, shared, in, depth);
        if (cls->typeId() != QMetaType::QString) {
            state.fail(QStringLiteral("archive holds a record whose class name is not a string"));
            return {};
        }
        const QString className = cls->toString();
        // The three built-in names are tested before the registry, so a class registered as
        // "Dictionary", "Color" or "Image" would not be reached.
        if (className == QLatin1String("Dictionary")) {
            const QVariant entries = in.value(QStringLiteral("entries"));
            if (entries.typeId() != QMetaType::QVariantMap) {
                state.fail(QStringLiteral("archive holds a malformed dictionary"));
                return {};
            }
            return decodePlainMap(state, shared, entries.toMap(), depth);
        }
        if (className == QLatin1String("Color")) {
            float c[4];
            const char* names[4] = {"r", "g", "b", "a"};
            for (int i = 0; i < 4; ++i) {
                const QVariant v = in.value(QLatin1String(names[i]));
                // A missing component is an invalid QVariant and fails isNumber(). NaN has to be
                // refused here because std::clamp would pass it through.
                if (!isNumber(v) || !std::isfinite(v.toDouble())) {
                    state.fail(QStringLiteral("archive holds a malformed colour"));
                    return {};
                }
                // Finite values outside the range are pulled in rather than refused: 1.2 becomes 1
                // and -0.1 becomes 0.
                c[i] = float(std::clamp(v.toDouble(), 0.0, 1.0));
            }
            return QVariant::fromValue(QColor::fromRgbF(c[0], c[1], c[2], c[3]));
        }
        if (className == QLatin1String("Image")) {
            const QVariant data = in.value(QStringLiteral("data"));
            QImage image;
            // The type is tested first, so a missing or non-binary "data" entry fails without an
            // attempt to load it.
            if (data.typeId() != QMetaType::QByteArray || !image.loadFromData(data.toByteArray(), "PNG")) {
                state.fail(QStringLiteral("archive holds a picture that cannot be read"));
                return {};
            }
            return QVariant::fromValue(image);
        }
        KeyedClassRegistry::Factory factory = KeyedClassRegistry::factory(className);
        if (!factory) {
            state.fail(QStringLiteral("archive holds a record of the unknown class \"%1\"").arg(className));
            return {};
        }
        // The coder gets the fields still raw, and they are decoded when the factory asks for
        // them. A field it does not ask for is not decoded, so an unknown class in there does not
        // fail the read. The coder lives only until this function returns, so a record must not
        // keep a reference to it.
        KeyedUnarchiver coder(shared, in, className, depth + 1);
        ArchivablePtr object;
        try {
            object = factory(coder);
        } catch (const std::exception& e) {
            // Turns an exception from a decoding constructor into an archive error. If a field had
            // already failed, that earlier message is kept.
            state.fail(QStringLiteral("record of class \"%1\" could not be read: %2")
                           .arg(className, QString::fromUtf8(e.what())));
            return {};
        }
        // Must be checked even when an object came back: a failed decode method returns a default
        // such as 0, so the record may look complete while holding wrong values.
        if (!state.error.isEmpty())
            return {};
        // Covers a factory that returned null without giving a reason.
        if (!object) {
            state.fail(QStringLiteral("record of class \"%1\" could not be read").arg(className));
            return {};
        }
        return archiveObjectValue(object);
    }

    static QVariant unarchive(const QVariant& plist, QString* error)
    {
        auto state = std::make_shared<KeyedUnarchiver::State>();
        const QVariantMap file = plist.toMap();
        // toMap() gives an empty map for other types, so the type is tested explicitly. The "root"
        // key must be present, which keeps a missing root apart from one that fails to decode.
        if (plist.typeId() != QMetaType::QVariantMap
            || file.value(QStringLiteral("$archiver")) != QStringLiteral("KeyedArchive")
            || !file.contains(QStringLiteral("root"))) {
            if (error)
                *error = QStringLiteral("not a keyed archive");
            return {};
        }
        QVariant root = decode(*state, state, file.value(QStringLiteral("root")), 0);
        if (!state->error.isEmpty() || !root.isValid()) {
            if (error)
                *error = state->error.isEmpty() ? QStringLiteral("archive could not be read") : state->error;
            return {};
        }
        return root;
    }
};

KeyedUnarchiver::KeyedUnarchiver(std::shared_ptr<State> state, QVariantMap fields, QString className, int depth)
    : state_(std::move(state)), fields_(std::move(fields)), className_(std::move(className)), depth_(depth)
{
    // The class name is not a field, so allKeys() and containsValueForKey() do not show it. The
    // name itself is kept in className_ for messages.
    fields_.remove(kClassKey);
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

// The decode methods return a default for a missing key without failing; this tells a missing
// number from a stored 0.
bool KeyedUnarchiver::containsValueForKey(const QString& key) const
{
    return fields_.contains(key);
}
QStringList KeyedUnarchiver::allKeys() const
{
    return fields_.keys();
}

// Lets a factory reject a record whose values have the right types but make no sense together. The
// whole read fails, not just this record.
void KeyedUnarchiver::failWithError(const QString& message)
{
    state_->fail(message);
}
bool KeyedUnarchiver::failed() const
{
    return !state_->error.isEmpty();
}
QString KeyedUnarchiver::error() const
{
    return state_->error;
}

// Builds messages such as: value for key "size" of class "Note" is not a number. It fails the
// shared state, so decoding stops for the whole archive.
bool KeyedUnarchiver::typeMismatch(const QString& key, const char* expected)
{
    state_->fail(QStringLiteral("value for key \"%1\" of class \"%2\" is not %3")
                     .arg(key, className_, QString::fromLatin1(expected)));
    return false;
}

qint64 KeyedUnarchiver::decodeInt64(const QString& key)
{
    const QVariant v = fields_.value(key);
    // A missing key is not an error, so a record can read older data that lacks a field. The other
    // decode methods follow the same rule.
    if (!v.isValid() || failed())
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double: {
        const double d = v.toDouble();
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
            typeMismatch(key, "an integer in range");
            return 0;
        }
        // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. The range test above has
        // to come first, as converting a double that does not fit is undefined behaviour.
        return qint64(d);
    }
    default:
        typeMismatch(key, "a number");
        return 0;
    }
}

int KeyedUnarchiver::decodeInt(const QString& key)
{
    const qint64 v = decodeInt64(key);
    // A value that fits 64 bits but not an int is an error rather than being cut: 3000000000 is
    // above 2147483647 and fails. If decodeInt64() already failed it returned 0, which passes this
    // test and leaves its message in place.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        typeMismatch(key, "a 32-bit integer");
        return 0;
    }
    return int(v);
}

double KeyedUnarchiver::decodeDouble(const QString& key)
{
    const QVariant v = fields_.value(key);
    if (!v.isValid() || failed())
        return 0;
    // Integers are accepted, though above 2^53 they may be rounded: 9007199254740993 reads as
    // 9007199254740992. Booleans are refused here, unlike in decodeInt64().
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    typeMismatch(key, "a number");
    return 0;
}

bool KeyedUnarchiver::decodeBool(const QString& key)
{
    const QVariant v = fields_.value(key);
    if (!v.isValid() || failed())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Any integer but 0 counts as true; a real number is refused.
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong() != 0;
    typeMismatch(key, "a boolean");
    return false;
}

QString KeyedUnarchiver::decodeString(const QString& key)
{
    const QVariant v = fields_.value(key);
    if (!v.isValid() || failed())
        return {};
    // The exact type is required because QVariant::toString() would quietly turn a number or a
    // date into text.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    typeMismatch(key, "a string");
    return {};
}

QByteArray KeyedUnarchiver::decodeData(const QString& key)
{
    const QVariant v = fields_.value(key);
    if (!v.isValid() || failed())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    typeMismatch(key, "data");
    return {};
}

QDateTime KeyedUnarchiver::decodeDate(const QString& key)
{
    const QVariant v = fields_.value(key);
    if (!v.isValid() || failed())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    typeMismatch(key, "a date");
    return {};
}

// Accepts a value of any storable kind. An invalid result means either a missing key or a failure,
// and failed() tells which.
QVariant KeyedUnarchiver::decodeValue(const QString& key)
{
    const QVariant raw = fields_.value(key);
    if (!raw.isValid() || failed())
        return {};
    return KeyedUnarchiverAccess::decode(*state_, state_, raw, depth_);
}

QColor KeyedUnarchiver::decodeColor(const QString& key)
{
    const QVariant v = decodeValue(key);
    if (!v.isValid())
        return {};
    // The value is fully decoded before its type is known, so an invalid result above is either
    // absent or already reported, and this handles a readable value of another kind.
    if (v.typeId() != QMetaType::QColor) {
        typeMismatch(key, "a colour");
        return {};
    }
    return v.value<QColor>();
}

QImage KeyedUnarchiver::decodeImage(const QString& key)
{
    const QVariant v = decodeValue(key);
    if (!v.isValid())
        return {};
    if (v.typeId() != QMetaType::QImage) {
        typeMismatch(key, "a picture");
        return {};
    }
    return v.value<QImage>();
}

ArchivablePtr KeyedUnarchiver::decodeObject(const QString& key)
{
    const QVariant raw = fields_.value(key);
    if (!raw.isValid() || failed())
        return nullptr;
    // Only a dictionary naming a registered class can be a record.
    const QVariantMap map = raw.toMap();
    // Testing the raw form refuses lists and plain dictionaries before any of their contents are
    // decoded.
    if (raw.typeId() != QMetaType::QVariantMap || !map.contains(kClassKey)) {
        typeMismatch(key, "a record");
        return nullptr;
    }
    const QVariant v = KeyedUnarchiverAccess::decode(*state_, state_, raw, depth_);
    if (!v.isValid())
        return nullptr;
    // Colours, pictures and wrapped dictionaries also carry "$class" and pass the first test. They
    // decode to something other than a record, give null here and are reported as a mismatch.
    ArchivablePtr object = archiveObjectFromValue(v);
    if (!object)
        typeMismatch(key, "a record");
    return object;
}

QVariantList KeyedUnarchiver::decodeArray(const QString& key)
{
    const QVariant raw = fields_.value(key);
    if (!raw.isValid() || failed())
        return {};
    if (raw.typeId() != QMetaType::QVariantList) {
        typeMismatch(key, "an array");
        return {};
    }
    // If an item fails, decode() returns an invalid QVariant and toList() makes it an empty list,
    // so check failed() to tell that from a stored empty one.
    return KeyedUnarchiverAccess::decode(*state_, state_, raw, depth_).toList();
}

QVariantMap KeyedUnarchiver::decodeDictionary(const QString& key)
{
    const QVariant raw = fields_.value(key);
    if (!raw.isValid() || failed())
        return {};
    const QVariantMap map = raw.toMap();
    // Takes a dictionary without "$class" or the wrapper form, which decode() unwraps. A colour,
    // picture or record is refused, although it is stored as a dictionary too.
    const bool plain = raw.typeId() == QMetaType::QVariantMap
                       && (!map.contains(kClassKey) || map.value(kClassKey) == QStringLiteral("Dictionary"));
    if (!plain) {
        typeMismatch(key, "a dictionary");
        return {};
    }
    return KeyedUnarchiverAccess::decode(*state_, state_, raw, depth_).toMap();
}

QVariant KeyedUnarchiver::unarchiveObjectWithData(const QByteArray& data, QString* error)
{
    // A local message is needed because the caller may pass no error pointer, and the reason is
    // put into a longer text.
    QString inner;
    const QVariant plist = PropertyList::read(data, &inner);
    if (!plist.isValid()) {
        if (error)
            *error = QStringLiteral("not a keyed archive: %1").arg(inner);
        return {};
    }
    return KeyedUnarchiverAccess::unarchive(plist, error);
}

QVariant KeyedUnarchiver::unarchiveObjectWithFile(const QString& path, QString* error)
{
    QString inner;
    const QVariant plist = PropertyList::readFile(path, &inner);
    if (!plist.isValid()) {
        if (error)
            *error = inner;
        return {};
    }
    QVariant v = KeyedUnarchiverAccess::unarchive(plist, &inner);
    // Messages from unarchive() do not name the file, so the path is put in front. On success the
    // caller's error is left untouched.
    if (!v.isValid() && error)
        *error = QStringLiteral("%1: %2").arg(path, inner);
    return v;
}
