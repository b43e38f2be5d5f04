#include "foundation/KeyedArchiver.h"

#include "foundation/KeyedUnarchiver.h"
#include "foundation/PropertyList.h"

#include <QBuffer>
#include <QDateTime>

namespace {

const QString kClassKey = QStringLiteral("$class");

} // namespace

QVariant archiveObjectValue(const ArchivablePtr& object)
{
    if (!object)
        return {};
    return QVariant::fromValue(object);
}

ArchivablePtr archiveObjectFromValue(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<ArchivablePtr>())
        return nullptr;
    return value.value<ArchivablePtr>();
}

struct KeyedArchiver::State {
    QString error;
    void fail(const QString& message)
    {
        if (error.isEmpty())
            error = message;
    }
};

struct KeyedArchiverAccess {
    // The property-list form of one value; invalid (with the state failed) when it cannot be stored.
    static QVariant encode(KeyedArchiver& owner, const QVariant& value, int depth)
    {
        auto& state = *owner.state_;
        if (!state.error.isEmpty())
            return {};
        if (depth > KeyedUnarchiver::maxDepth()) {
            state.fail(QStringLiteral("archive is nested too deeply (a record may contain itself)"));
            return {};
        }
        if (value.metaType() == QMetaType::fromType<ArchivablePtr>()) {
            ArchivablePtr object = value.value<ArchivablePtr>();
            if (!object) {
                state.fail(QStringLiteral("a null record cannot be stored in a list or dictionary"));
                return {};
            }
            KeyedArchiver child(owner.state_, depth + 1);
            object->encodeWithCoder(child);
            if (!state.error.isEmpty())
                return {};
            child.fields_.insert(kClassKey, object->archiveClassName());
            return child.fields_;
        }
        switch (value.typeId()) {
        case QMetaType::QColor: {
            const QColor c = value.value<QColor>().toRgb();
            if (!c.isValid()) {
                state.fail(QStringLiteral("an invalid colour cannot be stored in a list or dictionary"));
                return {};
            }
            float r, g, b, a;
            c.getRgbF(&r, &g, &b, &a);
            return QVariantMap{{kClassKey, QStringLiteral("Color")},
                               {QStringLiteral("r"), double(r)},
                               {QStringLiteral("g"), double(g)},
                               {QStringLiteral("b"), double(b)},
                               {QStringLiteral("a"), double(a)}};
        }
        case QMetaType::QImage: {
            const QImage image = value.value<QImage>();
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (image.isNull() || !image.save(&buffer, "PNG")) {
                state.fail(QStringLiteral("a picture could not be stored"));
                return {};
            }
            return QVariantMap{{kClassKey, QStringLiteral("Image")}, {QStringLiteral("data"), png}};
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            QVariantList out;
            for (const QVariant& item : value.toList()) {
                QVariant v = encode(owner, item, depth + 1);
                if (!v.isValid())
                    return {};
                out.append(std::move(v));
            }
            return out;
        }
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            const QVariantMap in = value.toMap();
            QVariantMap out;
            for (auto it = in.cbegin(); it != in.cend(); ++it) {
                QVariant v = encode(owner, it.value(), depth + 1);
                if (!v.isValid())
                    return {};
                out.insert(it.key(), std::move(v));
            }
            if (out.contains(kClassKey))
                return QVariantMap{{kClassKey, QStringLiteral("Dictionary")}, {QStringLiteral("entries"), out}};
            return out;
        }
        case QMetaType::Bool:
        case QMetaType::Double:
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QDateTime:
            return value;
        case QMetaType::Float:
            return QVariant(value.toDouble());
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::ULong:
            return QVariant(value.toLongLong());
        case QMetaType::ULongLong: {
            const qulonglong u = value.toULongLong();
            if (u > qulonglong(std::numeric_limits<qint64>::max())) {
                state.fail(QStringLiteral("integer too large for an archive"));
                return {};
            }
            return QVariant(qint64(u));
        }
        default:
            state.fail(QStringLiteral("value of type %1 cannot be archived")
                           .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "invalid")));
            return {};
        }
    }

    static void put(KeyedArchiver& owner, const QString& key, const QVariant& value)
    {
        if (key == kClassKey) {
            owner.state_->fail(QStringLiteral("the key \"$class\" is reserved"));
            return;
        }
        QVariant v = encode(owner, value, owner.depth_);
        if (v.isValid())
            owner.fields_.insert(key, std::move(v));
    }

    static QByteArray archive(const QVariant& root, QString* error)
    {
        KeyedArchiver top;
        QVariant encoded = root.isValid() ? encode(top, root, 0) : QVariant();
        if (!root.isValid())
            top.state_->fail(QStringLiteral("nothing to archive"));
        if (!top.state_->error.isEmpty()) {
            if (error)
                *error = top.state_->error;
            return {};
        }
        const QVariantMap file{{QStringLiteral("$archiver"), QStringLiteral("KeyedArchive")},
                               {QStringLiteral("$version"), qint64(1)},
                               {QStringLiteral("root"), encoded}};
        return PropertyList::write(file, PropertyList::Format::Binary, error);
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
    if (data.isEmpty())
        return false;
    return writeFileByRename(data, path, error);
}

bool KeyedArchiver::archiveRootObject(const ArchivablePtr& root, const QString& path, QString* error)
{
    return archiveRootObject(archiveObjectValue(root), path, error);
}
