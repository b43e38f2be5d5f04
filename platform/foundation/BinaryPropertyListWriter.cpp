/*
 * Turns values into binary property list bytes in two stages. The add and close methods only
 * append to flat tables: objects_ takes one record per object, whose position is its reference,
 * while text_, data_ and refs_ take the contents of varying length. encode() then sizes one
 * buffer, writes the records in table order while noting their offsets, and ends with the offset
 * table and trailer. Open containers share the pending_ stack, so they must be closed innermost
 * first.
 */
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

// The writers below put bytes at a cursor into a buffer sized beforehand for the whole list.
void appendBigEndian(char*& out, quint64 v, int width)
{
    // Filled from the last byte back: 0x012C in two bytes puts 2C at out[1], then 01 at out[0].
    // Bytes of v beyond width are dropped, so the width must fit the value.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char(v & 0xFF);
        v >>= 8;
    }
    out += width;
}

// A real (marker 0x23) or a date (0x33): an 8-byte big-endian double.
void appendDouble(char*& out, unsigned char marker, double d)
{
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof d);
    std::memcpy(&bits, &d, sizeof d);
    *out++ = char(marker);
    appendBigEndian(out, bits, 8);
}

// An integer object: non-negative values in the fewest of 1, 2, 4 or 8 bytes, negative ones in 8.
void appendInteger(char*& out, qint64 v)
{
    // Readers take the shorter widths as unsigned, so a negative value needs all 8 bytes in two's
    // complement. 200 becomes 10 C8, 300 becomes 11 01 2C and -1 becomes 13 followed by eight FF.
    const int width = v < 0 ? 8 : widthOf(quint64(v));
    *out++ = char(0x10 | log2Width(width));
    appendBigEndian(out, quint64(v), width);
}

// A marker with its count: in the low nibble below 15, else 0xF and an integer object.
void appendMarker(char*& out, unsigned char type, qsizetype count)
{
    // A nibble of 15 announces the integer object, so 14 is the largest count kept in the marker:
    // 14 ASCII characters start with 5E, 20 with 5F 10 14.
    if (count < 15) {
        *out++ = char(type | count);
        return;
    }
    *out++ = char(type | 0x0F);
    appendInteger(out, qint64(count));
}

// The most bytes a marker with its count takes.
constexpr qsizetype kMaxMarkerSize = 1 + 9;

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
    // The product can land just below the millisecond: 1001 ms gives 1.001, which times 1000
    // floors to 1000, while the next double up floors to 1001. Dates before 2001 are negative
    // here, where a plain cast would round towards zero instead of down.
    while (qint64(std::floor(seconds * 1000.0)) < ms)
        seconds = std::nextafter(seconds, std::numeric_limits<double>::infinity());
    return seconds;
}

} // namespace

QByteArray BinaryPropertyListWriter::write(const QVariant& root, int maxDepth, QString* error)
{
    BinaryPropertyListWriter writer(maxDepth);
    quint32 top = 0;
    // The root has depth 0, so a maxDepth of 0 admits a plain value or an empty container but no
    // members. *error is written only on failure.
    if (!writer.add(root, 0, &top)) {
        if (error)
            *error = writer.error_;
        return {};
    }
    return writer.encode(top);
}

BinaryPropertyListWriter::BinaryPropertyListWriter(int maxDepth) : maxDepth_(maxDepth)
{
    // Room for a project's timeline without regrowing; pages never touched cost nothing.
    objects_.reserve(16384);
    refs_.reserve(16384);
    pending_.reserve(256);
    strings_.reserve(256);
}

quint32 BinaryPropertyListWriter::push(const Object& o)
{
    // Records are not removed or reordered afterwards, so the index stays valid as a reference and
    // is also the object's place in the offset table.
    const auto index = quint32(objects_.size());
    objects_.push_back(o);
    return index;
}

quint32 BinaryPropertyListWriter::addBool(bool value)
{
    return push(Object{Kind::Bool, value});
}

quint32 BinaryPropertyListWriter::addInteger(qint64 value)
{
    Object o{Kind::Int};
    o.integer = value;
    return push(o);
}

quint32 BinaryPropertyListWriter::addReal(double value)
{
    Object o{Kind::Real};
    o.real = value;
    return push(o);
}

quint32 BinaryPropertyListWriter::addData(const QByteArray& value)
{
    const quint32 index = push(Object{Kind::Data, false, quint32(data_.size())});
    data_.push_back(value);
    return index;
}

quint32 BinaryPropertyListWriter::addString(const QString& value)
{
    // strings_ maps a text to its object's index in objects_, not to its place in text_, so a hit
    // can be returned as the reference.
    auto it = strings_.constFind(value);
    if (it != strings_.constEnd())
        return it.value();
    const quint32 index = push(Object{Kind::String, false, quint32(text_.size())});
    text_.push_back(value);
    strings_.insert(value, index);
    return index;
}

bool BinaryPropertyListWriter::addDate(const QDateTime& value, quint32* ref)
{
    if (!value.isValid()) {
        error_ = QStringLiteral("invalid date");
        return false;
    }
    Object o{Kind::Date};
    o.real = plistSeconds(value.toMSecsSinceEpoch());
    *ref = push(o);
    return true;
}

void BinaryPropertyListWriter::appendEntry(quint32 key, quint32 value)
{
    pending_.push_back(key);
    pending_.push_back(value);
}

// The scan runs to the end of pending_, so the dictionary must be the innermost open container;
// otherwise an inner container's references would be compared as keys. The time taken grows with
// the entries already there, which appendEntry avoids for keys known to be new.
void BinaryPropertyListWriter::setEntry(Container dictionary, quint32 key, quint32 value)
{
    // Equal keys are one string object, so their references are equal.
    for (size_t i = dictionary; i + 1 < pending_.size(); i += 2)
        if (pending_[i] == key) {
            pending_[i + 1] = value;
            return;
        }
    appendEntry(key, value);
}

quint32 BinaryPropertyListWriter::closeArray(Container array)
{
    // Everything above the mark is a member. With pending_ at 5, 7, 8 and the mark at 1, the array
    // takes 7 and 8, and cutting back to 5 leaves the outer container's members on top again.
    const size_t count = pending_.size() - array;
    const quint32 index = push(Object{Kind::Array, false, quint32(refs_.size()), quint32(count)});
    refs_.insert(refs_.end(), pending_.begin() + qsizetype(array), pending_.end());
    pending_.resize(array);
    return index;
}

quint32 BinaryPropertyListWriter::closeDictionary(Container dictionary)
{
    // Pairs wait on pending_; the file wants all keys, then all values.
    const size_t pairs = (pending_.size() - dictionary) / 2;
    const quint32 index = push(Object{Kind::Dict, false, quint32(refs_.size()), quint32(pairs)});
    // Keys 3 and 5 with values 4 and 6 wait as 3 4 5 6 and go to refs_ as 3 5 4 6.
    for (size_t i = 0; i < pairs; ++i)
        refs_.push_back(pending_[dictionary + 2 * i]);
    for (size_t i = 0; i < pairs; ++i)
        refs_.push_back(pending_[dictionary + 2 * i + 1]);
    pending_.resize(dictionary);
    return index;
}

BinaryPropertyListWriter::Scalar BinaryPropertyListWriter::addScalar(const QVariant& v, quint32* ref,
                                                                     const QString& target)
{
    // Chosen by the stored type, with no attempt at conversion. NotScalar leaves *ref and error_
    // alone, so add() can go on to try the containers.
    switch (v.typeId()) {
    case QMetaType::Bool:
        *ref = addBool(v.toBool());
        return Scalar::Added;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        *ref = addInteger(v.toLongLong());
        return Scalar::Added;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // Objects keep integers as qint64, where a larger value would turn negative.
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
            error_ = QStringLiteral("integer too large for %1").arg(target);
            return Scalar::Failed;
        }
        *ref = addInteger(qint64(u));
        return Scalar::Added;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        *ref = addReal(v.toDouble());
        return Scalar::Added;
    case QMetaType::QString:
        *ref = addString(v.toString());
        return Scalar::Added;
    case QMetaType::QByteArray:
        *ref = addData(v.toByteArray());
        return Scalar::Added;
    case QMetaType::QDateTime:
        return addDate(v.toDateTime(), ref) ? Scalar::Added : Scalar::Failed;
    default:
        return Scalar::NotScalar;
    }
}

bool BinaryPropertyListWriter::add(const QVariant& v, int depth, quint32* index)
{
    // Tested before the value is looked at, so a scalar counts as a level too and the recursion
    // below is bounded by maxDepth_.
    if (depth > maxDepth_) {
        error_ = QStringLiteral("value is nested too deeply for a property list");
        return false;
    }
    switch (addScalar(v, index)) {
    case Scalar::Added:
        return true;
    case Scalar::Failed:
        return false;
    case Scalar::NotScalar:
        break;
    }
    switch (v.typeId()) {
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        const Container array = openContainer();
        for (const QVariant& item : list) {
            quint32 ref = 0;
            if (!add(item, depth + 1, &ref))
                return false;
            appendItem(ref);
        }
        *index = closeArray(array);
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // Turning a hash into a map sorts it by key, so the output does not depend on hash order.
        // Keys in a map are unique, which lets appendEntry do without the search of setEntry.
        const QVariantMap map = v.toMap();
        const Container dictionary = openContainer();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const quint32 key = addString(it.key());
            quint32 value = 0;
            if (!add(it.value(), depth + 1, &value))
                return false;
            appendEntry(key, value);
        }
        *index = closeDictionary(dictionary);
        return true;
    }
    default:
        error_ = QStringLiteral("value of type %1 cannot be stored in a property list")
                     .arg(QString::fromLatin1(v.typeName() ? v.typeName() : "invalid"));
        return false;
    }
}

QByteArray BinaryPropertyListWriter::encode(quint32 top) const
{
    // Reference width follows the highest index, not the count: 256 objects still get one-byte
    // references, 257 need two.
    const quint64 count = objects_.size();
    // Fewer than 2^32 objects, so references take 1, 2 or 4 bytes.
    const int refWidth = widthOf(count > 0 ? count - 1 : 0);
    // An upper bound of the size: header, objects, an offset table of 8-byte offsets, trailer.
    qsizetype bound = 8 + qsizetype(count) * 8 + 32;
    // The writing loop further down advances a bare pointer without checking the end, so this sum
    // must cover whatever it emits; a new kind needs its case in both switches.
    for (const Object& o : objects_) {
        bound += kMaxMarkerSize;
        switch (o.kind) {
        case Kind::Bool:
        case Kind::Int:
        case Kind::Real:
        case Kind::Date:
            bound += 8;
            break;
        case Kind::Data:
            bound += data_[o.first].size();
            break;
        case Kind::String:
            bound += 2 * text_[o.first].size();
            break;
        case Kind::Array:
            bound += qsizetype(o.count) * refWidth;
            break;
        case Kind::Dict:
            bound += 2 * qsizetype(o.count) * refWidth;
            break;
        }
    }
    QByteArray buffer(bound, Qt::Uninitialized);
    char* const start = buffer.data();
    char* out = start;
    std::memcpy(out, "bplist00", 8);
    out += 8;
    std::vector<quint64> offsets;
    offsets.reserve(count);
    for (const Object& o : objects_) {
        offsets.push_back(quint64(out - start));
        switch (o.kind) {
        case Kind::Bool:
            *out++ = char(o.flag ? 0x09 : 0x08);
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
            if (!bytes.isEmpty())
                std::memcpy(out, bytes.constData(), size_t(bytes.size()));
            out += bytes.size();
            break;
        }
        case Kind::String: {
            const QString& text = text_[o.first];
            if (isAscii(text)) {
                appendMarker(out, 0x50, text.size());
                for (QChar c : text)
                    *out++ = char(c.unicode());
            } else {
                // The count is in UTF-16 units, not bytes: a lone U+00E9 becomes 61 00 E9, and a
                // surrogate pair counts as two.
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
    const auto tableOffset = quint64(out - start);
    // Offsets rise through the list, so the last one decides the width for the whole table: a last
    // offset of 300 makes each entry two bytes.
    const int offsetWidth = widthOf(offsets.empty() ? 0 : offsets.back());
    for (quint64 offset : offsets)
        appendBigEndian(out, offset, offsetWidth);
    // Trailer: six unused bytes, the two widths, the object count, the top object and where the
    // offset table starts.
    std::memset(out, 0, 6);
    out += 6;
    *out++ = char(offsetWidth);
    *out++ = char(refWidth);
    appendBigEndian(out, count, 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, tableOffset, 8);
    // The bound was generous, and the trailer has to be the last 32 bytes, since readers locate it
    // from the end of the data.
    buffer.truncate(out - start);
    return buffer;
}
