/*
 * Turns records and plain values into the bytes of a binary property list. The public encode
 * methods pass through put(), which hands the value to the recursive encode() and files the
 * returned ref under its key. For a record, encode() opens a dictionary and calls the record back
 * with a child coder, so control alternates between this code and the records' encodeWithCoder().
 * Parent and child coders share one State, holding the writer and the first error, and once that
 * error is set encode() stores nothing more. archive() encodes the root first, then wraps its ref
 * in the file dictionary and produces the bytes.
 */
#include "foundation/KeyedArchiver.h"

#include "foundation/BinaryPropertyListWriter.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/PropertyList.h"

#include <QBuffer>
#include <QDateTime>
#include <deque>
#include <limits>
#include <mutex>

namespace {

const QString kClassKey = QStringLiteral("$class");

// The PNG form of a picture, empty when it cannot be made. A project's header stores the same
// preview at every save: the last few are kept by the image's cache key, which changes whenever
// the picture does.
QByteArray pngOf(const QImage& image)
{
    if (image.isNull())
        return {};
    // The cache is static and shared by all callers, so its entries are touched only with the
    // mutex held.
    struct Cache {
        std::mutex mutex;
        std::deque<std::pair<qint64, QByteArray>> entries;
    };
    static Cache cache;
    constexpr size_t kCachedImages = 4;
    const qint64 key = image.cacheKey();
    {
        // This lock ends with the block, before the PNG is made, so a slow compression does not
        // hold up other threads. Two threads may then both encode the same new picture; the second
        // entry is harmless, as the lookup takes the first match.
        std::lock_guard<std::mutex> lock(cache.mutex);
        for (const auto& [cached, png] : cache.entries)
            if (cached == key)
                return png;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    std::lock_guard<std::mutex> lock(cache.mutex);
    // New entries go in front and the oldest insertion leaves at the back. A hit does not move its
    // entry: after pictures 1, 2, 3 and 4, storing a fifth drops picture 1 even if it was read a
    // moment ago.
    cache.entries.emplace_front(key, png);
    if (cache.entries.size() > kCachedImages)
        cache.entries.pop_back();
    return png;
}

} // namespace

QVariant archiveObjectValue(const ArchivablePtr& object)
{
    if (!object)
        return {};
    return QVariant::fromValue(object);
}

ArchivablePtr archiveObjectFromValue(const QVariant& value)
{
    // The type must match exactly. A QVariant made from a shared_ptr to a derived class has
    // another meta type and gives null here, which is why values should be made with
    // archiveObjectValue().
    if (value.metaType() != QMetaType::fromType<ArchivablePtr>())
        return nullptr;
    return value.value<ArchivablePtr>();
}

// Held by shared_ptr and passed to each child coder, so a failure deep inside a nested record is
// visible to the coders above it.
struct KeyedArchiver::State {
    QString error;
    BinaryPropertyListWriter writer{PropertyList::maxDepth()};
    // Keeps the first message, the one nearest the cause; later failures are usually its
    // consequences.
    void fail(const QString& message)
    {
        if (error.isEmpty())
            error = message;
    }
};

struct KeyedArchiverAccess {
    // Adds the property-list form of one value to the archive; false (with the state failed)
    // when it cannot be stored.
    static bool encode(KeyedArchiver& owner, const QVariant& value, int depth, quint32* ref)
    {
        auto& state = *owner.state_;
        auto& writer = state.writer;
        if (!state.error.isEmpty())
            return false;
        // Depth grows by one for each list, dictionary or record entered. This is what ends the
        // recursion when a record reaches itself through its own fields; without it the stack
        // would overflow.
        if (depth > KeyedUnarchiver::maxDepth()) {
            state.fail(QStringLiteral("archive is nested too deeply (a record may contain itself)"));
            return false;
        }
        if (value.metaType() == QMetaType::fromType<ArchivablePtr>()) {
            const ArchivablePtr object = value.value<ArchivablePtr>();
            // encodeObject() and encodeValue() leave a null record out before coming here. A list
            // item has no key to omit, and dropping it would shift the items after it, so it is an
            // error.
            if (!object) {
                state.fail(QStringLiteral("a null record cannot be stored in a list or dictionary"));
                return false;
            }
            KeyedArchiver child(owner.state_, depth + 1);
            // The container must be open before the record runs, since each put() on the child
            // writes into it by this handle, even after nested containers have been opened and
            // closed in between.
            child.fields_ = writer.openContainer();
            object->encodeWithCoder(child);
            // encodeWithCoder() returns nothing, so the shared error is the way to learn that one
            // of the fields failed. The container then stays open, which does not matter because
            // archive() gives up on any error.
            if (!state.error.isEmpty())
                return false;
            // Written after the fields. put() refuses this key, so a record cannot set a class
            // name of its own that would clash with it.
            writer.setEntry(child.fields_, writer.addString(kClassKey), writer.addString(object->archiveClassName()));
            *ref = writer.closeDictionary(child.fields_);
            return true;
        }
        switch (value.typeId()) {
        case QMetaType::QColor: {
            // Converts colours held as HSV, CMYK and the like, so that the four components read
            // below are red, green, blue and alpha.
            const QColor c = value.value<QColor>().toRgb();
            if (!c.isValid()) {
                state.fail(QStringLiteral("an invalid colour cannot be stored in a list or dictionary"));
                return false;
            }
            float r, g, b, a;
            c.getRgbF(&r, &g, &b, &a);
            const auto colour = writer.openContainer();
            writer.appendEntry(writer.addString(kClassKey), writer.addString(QStringLiteral("Color")));
            writer.appendEntry(writer.addString(QStringLiteral("r")), writer.addReal(double(r)));
            writer.appendEntry(writer.addString(QStringLiteral("g")), writer.addReal(double(g)));
            writer.appendEntry(writer.addString(QStringLiteral("b")), writer.addReal(double(b)));
            writer.appendEntry(writer.addString(QStringLiteral("a")), writer.addReal(double(a)));
            *ref = writer.closeDictionary(colour);
            return true;
        }
        case QMetaType::QImage: {
            const QByteArray png = pngOf(value.value<QImage>());
            // Empty covers both a null image and a failed PNG save.
            if (png.isEmpty()) {
                state.fail(QStringLiteral("a picture could not be stored"));
                return false;
            }
            const auto picture = writer.openContainer();
            writer.appendEntry(writer.addString(kClassKey), writer.addString(QStringLiteral("Image")));
            writer.appendEntry(writer.addString(QStringLiteral("data")), writer.addData(png));
            *ref = writer.closeDictionary(picture);
            return true;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            // A QStringList becomes a list of string QVariants here, so both types share the loop.
            const QVariantList list = value.toList();
            const auto array = writer.openContainer();
            for (const QVariant& item : list) {
                quint32 itemRef = 0;
                // One item that cannot be stored fails the whole list, so a list is never saved
                // with items missing. On success the item's own containers are closed again before
                // its ref is appended to this array.
                if (!encode(owner, item, depth + 1, &itemRef))
                    return false;
                writer.appendItem(itemRef);
            }
            *ref = writer.closeArray(array);
            return true;
        }
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            // Going through a sorted map gives the entries a stable order; the iteration order of
            // a QVariantHash can differ from run to run.
            const QVariantMap in = value.toMap();
            const auto dictionary = writer.openContainer();
            for (auto it = in.cbegin(); it != in.cend(); ++it) {
                const quint32 key = writer.addString(it.key());
                quint32 entryRef = 0;
                if (!encode(owner, it.value(), depth + 1, &entryRef))
                    return false;
                writer.appendEntry(key, entryRef);
            }
            *ref = writer.closeDictionary(dictionary);
            if (in.contains(kClassKey)) {
                // A plain dictionary must not read back as a record.
                const auto wrapper = writer.openContainer();
                // The inner dictionary is already closed, so its ref can serve as an entry. For
                // example {"$class": "Note", "x": 1} is kept whole under "entries", and the reader
                // takes it out without looking up "Note".
                writer.appendEntry(writer.addString(kClassKey), writer.addString(QStringLiteral("Dictionary")));
                writer.appendEntry(writer.addString(QStringLiteral("entries")), *ref);
                *ref = writer.closeDictionary(wrapper);
            }
            return true;
        }
        default:
            switch (writer.addScalar(value, ref, QStringLiteral("an archive"))) {
            case BinaryPropertyListWriter::Scalar::Added:
                return true;
            case BinaryPropertyListWriter::Scalar::Failed:
                state.fail(writer.error());
                return false;
            // Leaves the inner switch only, and so reaches the general message below.
            case BinaryPropertyListWriter::Scalar::NotScalar:
                break;
            }
            // typeName() is null for an invalid QVariant, such as an empty item in a list, hence
            // the fallback word.
            state.fail(QStringLiteral("value of type %1 cannot be archived")
                           .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "invalid")));
            return false;
        }
    }

    // The common path of the encode methods. The value is encoded first and its key added only on
    // success, so a failed value leaves no entry, just the shared error.
    static void put(KeyedArchiver& owner, const QString& key, const QVariant& value)
    {
        if (key == kClassKey) {
            owner.state_->fail(QStringLiteral("the key \"$class\" is reserved"));
            return;
        }
        quint32 ref = 0;
        // depth_ is already one more than the depth of the record that owns these fields, so it is
        // passed on unchanged.
        if (encode(owner, value, owner.depth_, &ref))
            owner.state_->writer.setEntry(owner.fields_, owner.state_->writer.addString(key), ref);
    }

    static QByteArray archive(const QVariant& root, QString* error)
    {
        // This coder serves to create the State; the root value is encoded through it but not
        // stored as one of its fields.
        KeyedArchiver top;
        auto& state = *top.state_;
        quint32 rootRef = 0;
        // A null root record also arrives here as an invalid QVariant and gets this message.
        if (!root.isValid())
            state.fail(QStringLiteral("nothing to archive"));
        else
            encode(top, root, 0, &rootRef);
        if (!state.error.isEmpty()) {
            if (error)
                *error = state.error;
            return {};
        }
        auto& writer = state.writer;
        // Opened after the root is finished, so the root's ref is known and none of its containers
        // are nested in this one.
        const auto file = writer.openContainer();
        writer.appendEntry(writer.addString(QStringLiteral("$archiver")),
                           writer.addString(QStringLiteral("KeyedArchive")));
        writer.appendEntry(writer.addString(QStringLiteral("$version")), writer.addInteger(1));
        writer.appendEntry(writer.addString(QStringLiteral("root")), rootRef);
        return writer.encode(writer.closeDictionary(file));
    }
};

KeyedArchiver::KeyedArchiver() : state_(std::make_shared<State>())
{
}
KeyedArchiver::KeyedArchiver(std::shared_ptr<State> state, int depth) : state_(std::move(state)), depth_(depth)
{
}
KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::encodeInt(const QString& key, qint64 value)
{
    KeyedArchiverAccess::put(*this, key, QVariant(value));
}
void KeyedArchiver::encodeDouble(const QString& key, double value)
{
    KeyedArchiverAccess::put(*this, key, QVariant(value));
}
void KeyedArchiver::encodeBool(const QString& key, bool value)
{
    KeyedArchiverAccess::put(*this, key, QVariant(value));
}

void KeyedArchiver::encodeString(const QString& key, const QString& value)
{
    // Null and empty differ: QString() is left out, while an empty string that is not null is
    // stored.
    if (!value.isNull())
        KeyedArchiverAccess::put(*this, key, QVariant(value));
}

void KeyedArchiver::encodeData(const QString& key, const QByteArray& value)
{
    if (!value.isNull())
        KeyedArchiverAccess::put(*this, key, QVariant(value));
}

void KeyedArchiver::encodeColor(const QString& key, const QColor& value)
{
    if (value.isValid())
        KeyedArchiverAccess::put(*this, key, QVariant::fromValue(value));
}

void KeyedArchiver::encodeImage(const QString& key, const QImage& value)
{
    if (!value.isNull())
        KeyedArchiverAccess::put(*this, key, QVariant::fromValue(value));
}

void KeyedArchiver::encodeObject(const QString& key, const ArchivablePtr& object)
{
    if (object)
        KeyedArchiverAccess::put(*this, key, archiveObjectValue(object));
}

void KeyedArchiver::encodeArray(const QString& key, const QVariantList& values)
{
    // An empty list is stored too, so the reader can tell it from a missing key.
    KeyedArchiverAccess::put(*this, key, QVariant(values));
}

void KeyedArchiver::encodeDictionary(const QString& key, const QVariantMap& values)
{
    KeyedArchiverAccess::put(*this, key, QVariant(values));
}

void KeyedArchiver::encodeValue(const QString& key, const QVariant& value)
{
    if (!value.isValid())
        return;
    // A QVariant made directly from a null ArchivablePtr counts as valid, so the test above does
    // not catch it, and encode() would treat it as an error.
    if (value.metaType() == QMetaType::fromType<ArchivablePtr>() && !value.value<ArchivablePtr>())
        return;
    KeyedArchiverAccess::put(*this, key, value);
}

bool KeyedArchiver::failed() const
{
    return !state_->error.isEmpty();
}
QString KeyedArchiver::error() const
{
    return state_->error;
}

QByteArray KeyedArchiver::archivedData(const QVariant& root, QString* error)
{
    return KeyedArchiverAccess::archive(root, error);
}

QByteArray KeyedArchiver::archivedDataWithRootObject(const ArchivablePtr& root, QString* error)
{
    return KeyedArchiverAccess::archive(archiveObjectValue(root), error);
}

bool KeyedArchiver::archiveRootObject(const QVariant& root, const QString& path, QString* error)
{
    const QByteArray data = archivedData(root, error);
    // Empty data means failure, already explained in error. Returning before the write leaves a
    // file that exists at the path as it was.
    if (data.isEmpty())
        return false;
    return writeFileByRename(data, path, error);
}

bool KeyedArchiver::archiveRootObject(const ArchivablePtr& root, const QString& path, QString* error)
{
    return archiveRootObject(archiveObjectValue(root), path, error);
}
