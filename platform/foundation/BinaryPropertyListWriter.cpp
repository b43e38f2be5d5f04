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

quint32 BinaryPropertyListWriter::addString(const QString& s)
{
    auto it = strings_.constFind(s);
    if (it != strings_.constEnd())
        return it.value();
    const auto index = quint32(objects_.size());
    Object o(Kind::String);
    o.string = s;
    objects_.push_back(std::move(o));
    strings_.insert(s, index);
    return index;
}

bool BinaryPropertyListWriter::add(const QVariant& v, int depth, quint32* index)
{
    if (depth > maxDepth_) {
        error_ = QStringLiteral("value is nested too deeply for a property list");
        return false;
    }
    auto push = [this, index](Object&& o) {
        *index = quint32(objects_.size());
        objects_.push_back(std::move(o));
        return true;
    };
    switch (v.typeId()) {
    case QMetaType::Bool: {
        Object o(Kind::Bool);
        o.flag = v.toBool();
        return push(std::move(o));
    }
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        Object o(Kind::Int);
        o.integer = v.toLongLong();
        return push(std::move(o));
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
        Object o(Kind::Int);
        o.integer = qint64(u);
        return push(std::move(o));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        Object o(Kind::Real);
        o.real = v.toDouble();
        return push(std::move(o));
    }
    case QMetaType::QString:
        *index = addString(v.toString());
        return true;
    case QMetaType::QByteArray: {
        Object o(Kind::Data);
        o.bytes = v.toByteArray();
        return push(std::move(o));
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) {
            error_ = QStringLiteral("invalid date");
            return false;
        }
        Object o(Kind::Date);
        o.real = plistSeconds(dt.toMSecsSinceEpoch());
        return push(std::move(o));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        const auto self = quint32(objects_.size());
        objects_.emplace_back(Kind::Array);
        std::vector<quint32> refs(size_t(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i)
            if (!add(list[i], depth + 1, &refs[size_t(i)]))
                return false;
        objects_[self].refs = std::move(refs);
        *index = self;
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = v.toMap();
        const auto self = quint32(objects_.size());
        objects_.emplace_back(Kind::Dict);
        const auto count = size_t(map.size());
        std::vector<quint32> refs(count * 2);
        size_t i = 0;
        for (auto it = map.cbegin(); it != map.cend(); ++it, ++i) {
            refs[i] = addString(it.key());
            if (!add(it.value(), depth + 1, &refs[count + i]))
                return false;
        }
        objects_[self].refs = std::move(refs);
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
        case Kind::Data:
            appendMarker(out, 0x40, o.bytes.size());
            out.append(o.bytes);
            break;
        case Kind::String:
            if (isAscii(o.string)) {
                appendMarker(out, 0x50, o.string.size());
                out.append(o.string.toLatin1());
            } else {
                appendMarker(out, 0x60, o.string.size());
                for (QChar c : o.string)
                    appendBigEndian(out, c.unicode(), 2);
            }
            break;
        case Kind::Array:
            appendMarker(out, 0xA0, qsizetype(o.refs.size()));
            for (quint32 ref : o.refs)
                appendBigEndian(out, ref, refWidth);
            break;
        case Kind::Dict:
            appendMarker(out, 0xD0, qsizetype(o.refs.size() / 2));
            for (quint32 ref : o.refs)
                appendBigEndian(out, ref, refWidth);
            break;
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
