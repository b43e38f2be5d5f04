#include "foundation/BinaryPropertyListWriter.h"

#include <QDateTime>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr qint64 kPlistEpochOffset = 978307200;

// Bytes needed to hold v as an unsigned big-endian number: 1, 2, 4 or 8.
int widthOf(quint64 v)
{
    if (v <= 0xFF)
        return 1;
    if (v <= 0xFFFF)
        return 2;
    if (v <= 0xFFFFFFFFull)
        return 4;
    return 8;
}

int log2Width(int width)
{
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

void appendBigEndian(QByteArray& out, quint64 v, int width)
{
    char buffer[8];
    for (int i = width - 1; i >= 0; --i) {
        buffer[i] = char(v & 0xFF);
        v >>= 8;
    }
    out.append(buffer, width);
}

// A real (marker 0x23) or a date (0x33): an 8-byte big-endian double.
void appendDouble(QByteArray& out, unsigned char marker, double d)
{
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof d);
    std::memcpy(&bits, &d, sizeof d);
    out.append(char(marker));
    appendBigEndian(out, bits, 8);
}

// An integer object: non-negative values in the fewest of 1, 2, 4 or 8 bytes, negative ones in 8.
void appendInteger(QByteArray& out, qint64 v)
{
    const int width = v < 0 ? 8 : widthOf(quint64(v));
    out.append(char(0x10 | log2Width(width)));
    appendBigEndian(out, quint64(v), width);
}

// A marker with its count: in the low nibble below 15, else 0xF and an integer object.
void appendMarker(QByteArray& out, unsigned char type, qsizetype count)
{
    if (count < 15) {
        out.append(char(type | count));
        return;
    }
    out.append(char(type | 0x0F));
    appendInteger(out, qint64(count));
}

bool isAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Seconds since the property-list epoch for a date, chosen so that a reader taking
// floor(seconds * 1000) gets the same millisecond back.
double plistSeconds(qint64 msSinceUnixEpoch)
{
    const qint64 ms = msSinceUnixEpoch - kPlistEpochOffset * 1000;
    double seconds = double(ms) / 1000.0;
    while (qint64(std::floor(seconds * 1000.0)) < ms)
        seconds = std::nextafter(seconds, std::numeric_limits<double>::infinity());
    return seconds;
}

} // namespace

QByteArray BinaryPropertyListWriter::write(const QVariant& root, int maxDepth, QString* error)
{
    BinaryPropertyListWriter writer(maxDepth);
    quint32 top = 0;
    if (!writer.add(root, 0, &top)) {
        if (error)
            *error = writer.error_;
        return {};
    }
    return writer.encode();
}

quint32 BinaryPropertyListWriter::push(const Object& o)
{
    const auto index = quint32(objects_.size());
    objects_.push_back(o);
    return index;
}

quint32 BinaryPropertyListWriter::addString(const QString& s)
{
    auto it = strings_.constFind(s);
    if (it != strings_.constEnd())
        return it.value();
    const auto index = push(Object{Kind::String, false, quint32(text_.size())});
    text_.push_back(s);
    strings_.insert(s, index);
    return index;
}

bool BinaryPropertyListWriter::add(const QVariant& v, int depth, quint32* index)
{
    if (depth > maxDepth_) {
        error_ = QStringLiteral("value is nested too deeply for a property list");
        return false;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        *index = push(Object{Kind::Bool, v.toBool()});
        return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        Object o{Kind::Int};
        o.integer = v.toLongLong();
        *index = push(o);
        return true;
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
            error_ = QStringLiteral("integer too large for a property list");
            return false;
        }
        Object o{Kind::Int};
        o.integer = qint64(u);
        *index = push(o);
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        Object o{Kind::Real};
        o.real = v.toDouble();
        *index = push(o);
        return true;
    }
    case QMetaType::QString:
        *index = addString(v.toString());
        return true;
    case QMetaType::QByteArray:
        *index = push(Object{Kind::Data, false, quint32(data_.size())});
        data_.push_back(v.toByteArray());
        return true;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) {
            error_ = QStringLiteral("invalid date");
            return false;
        }
        Object o{Kind::Date};
        o.real = plistSeconds(dt.toMSecsSinceEpoch());
        *index = push(o);
        return true;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        const quint32 self = push(Object{Kind::Array});
        // Each item's reference waits on pending_ until the whole list is added: the items'
        // own containers use (and give back) the part of pending_ above it.
        const size_t base = pending_.size();
        for (const QVariant& item : list) {
            quint32 ref = 0;
            if (!add(item, depth + 1, &ref))
                return false;
            pending_.push_back(ref);
        }
        objects_[self].first = quint32(refs_.size());
        objects_[self].count = quint32(list.size());
        refs_.insert(refs_.end(), pending_.begin() + qsizetype(base), pending_.end());
        pending_.resize(base);
        *index = self;
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = v.toMap();
        const quint32 self = push(Object{Kind::Dict});
        // Key and value references wait in pairs; the file wants all keys, then all values.
        const size_t base = pending_.size();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const quint32 key = addString(it.key());
            quint32 value = 0;
            if (!add(it.value(), depth + 1, &value))
                return false;
            pending_.push_back(key);
            pending_.push_back(value);
        }
        const size_t pairs = (pending_.size() - base) / 2;
        objects_[self].first = quint32(refs_.size());
        objects_[self].count = quint32(pairs);
        for (size_t i = 0; i < pairs; ++i)
            refs_.push_back(pending_[base + 2 * i]);
        for (size_t i = 0; i < pairs; ++i)
            refs_.push_back(pending_[base + 2 * i + 1]);
        pending_.resize(base);
        *index = self;
        return true;
    }
    default:
        error_ = QStringLiteral("value of type %1 cannot be stored in a property list")
                     .arg(QString::fromLatin1(v.typeName() ? v.typeName() : "invalid"));
        return false;
    }
}

QByteArray BinaryPropertyListWriter::encode() const
{
    const quint64 count = objects_.size();
    // Fewer than 2^32 objects, so references take 1, 2 or 4 bytes.
    const int refWidth = widthOf(count > 0 ? count - 1 : 0);
    QByteArray out;
    out.reserve(qsizetype(count) * 8 + 64);
    out.append("bplist00", 8);
    std::vector<quint64> offsets;
    offsets.reserve(count);
    for (const Object& o : objects_) {
        offsets.push_back(quint64(out.size()));
        switch (o.kind) {
        case Kind::Bool:
            out.append(char(o.flag ? 0x09 : 0x08));
            break;
        case Kind::Int:
            appendInteger(out, o.integer);
            break;
        case Kind::Real:
            appendDouble(out, 0x23, o.real);
            break;
        case Kind::Date:
            appendDouble(out, 0x33, o.real);
            break;
        case Kind::Data: {
            const QByteArray& bytes = data_[o.first];
            appendMarker(out, 0x40, bytes.size());
            out.append(bytes);
            break;
        }
        case Kind::String: {
            const QString& text = text_[o.first];
            if (isAscii(text)) {
                appendMarker(out, 0x50, text.size());
                const qsizetype at = out.size();
                out.resize(at + text.size());
                char* to = out.data() + at;
                for (QChar c : text)
                    *to++ = char(c.unicode());
            } else {
                appendMarker(out, 0x60, text.size());
                for (QChar c : text)
                    appendBigEndian(out, c.unicode(), 2);
            }
            break;
        }
        case Kind::Array:
        case Kind::Dict: {
            const bool array = o.kind == Kind::Array;
            appendMarker(out, array ? 0xA0 : 0xD0, qsizetype(o.count));
            const quint32 refCount = array ? o.count : 2 * o.count;
            for (quint32 i = 0; i < refCount; ++i)
                appendBigEndian(out, refs_[o.first + i], refWidth);
            break;
        }
        }
    }
    const auto tableOffset = quint64(out.size());
    const int offsetWidth = widthOf(offsets.empty() ? 0 : offsets.back());
    for (quint64 offset : offsets)
        appendBigEndian(out, offset, offsetWidth);
    // Trailer: six unused bytes, the two widths, the object count, the top object (the first
    // one added) and where the offset table starts.
    out.append(6, '\0');
    out.append(char(offsetWidth));
    out.append(char(refWidth));
    appendBigEndian(out, count, 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}
