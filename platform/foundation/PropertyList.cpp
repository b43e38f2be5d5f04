/*
 * Turns property-list bytes into QVariant trees and back, and saves them to disk. Reading chooses
 * by the leading bytes: binary data must first pass BinaryCheck, whose limits BinaryReader relies
 * on, and everything else goes to XmlReader. Both readers signal failure with an invalid QVariant
 * and keep their first message until the end of the run. Writing hands binary output to
 * BinaryPropertyListWriter and builds a libplist tree for XML; an empty QByteArray means failure.
 * Files are replaced whole through writeFileByRename.
 */
#include "foundation/PropertyList.h"

#include "foundation/BinaryPropertyListWriter.h"
#include "foundation/FileManager.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr qint64 kPlistEpochOffset = 978307200;
// Most nodes a binary property list may expand to (shared objects count once per use).
constexpr quint64 kMaxExpandedNodes = 4'000'000;

// A null error means the caller wants no message, so failure paths call this without testing.
void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// plist_t is itself a void pointer, hence unique_ptr<void> with this deleter. plist_free releases
// a node with its children, so only the root of a tree may be held this way.
struct PlistDeleter {
    void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// ---- binary pre-check ----
// libplist expands shared objects and recurses per nesting level, so a hostile file could
// exhaust the stack or memory inside the library. This walk of the object table bounds
// the nesting depth and the expanded size first, and rejects cycles.

quint64 readBigEndian(const unsigned char* p, int n)
{
    // The most significant byte comes first: 01 2C gives (1 << 8) | 0x2C = 300. n must be at most
    // 8, or the top bytes would be shifted out, and the caller has to know that n bytes are there.
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Walks the object graph from the top object with a stack of its own instead of recursion, so the
// nesting it measures cannot exhaust the call stack. It keeps a bare pointer into the QByteArray,
// which must outlive it unchanged.
class BinaryCheck {
public:
    BinaryCheck(const QByteArray& data)
        : d_(reinterpret_cast<const unsigned char*>(data.constData())), n_(quint64(data.size()))
    {
    }

    bool run(QString* error)
    {
        // The least possible is an 8-byte header and a 32-byte trailer. The trailer is addressed
        // from the end, so this test has to come before t is formed.
        if (n_ < 8 + 32)
            return fail(error, QStringLiteral("binary property list is truncated"));
        const unsigned char* t = d_ + n_ - 32;
        // Byte 6 of the trailer is the width of an offset-table entry and byte 7 the width of an
        // object reference; three 8-byte numbers follow for the object count, the top object and
        // the position of the offset table.
        offsetSize_ = t[6];
        refSize_ = t[7];
        numObjects_ = readBigEndian(t + 8, 8);
        const quint64 top = readBigEndian(t + 16, 8);
        offsetTable_ = readBigEndian(t + 24, 8);
        // The widths become byte counts for readBigEndian, which holds at most 8, and a zero
        // offsetSize_ would divide by zero below.
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return fail(error, QStringLiteral("binary property list has a bad trailer"));
        const quint64 tableEnd = n_ - 32;
        // Dividing the room that is left, instead of multiplying the count, keeps a huge
        // numObjects_ from wrapping. With 100 bytes between table start and trailer and 2-byte
        // entries, at most 50 objects pass. This also ties the arrays allocated next to the size
        // of the input.
        if (numObjects_ == 0 || offsetTable_ < 8 || offsetTable_ > tableEnd
            || numObjects_ > (tableEnd - offsetTable_) / offsetSize_ || top >= numObjects_)
            return fail(error, QStringLiteral("binary property list has a bad offset table"));

        // Iterative post-order walk with memoised depth and expanded size.
        state_.assign(numObjects_, 0);
        depth_.assign(numObjects_, 0);
        size_.assign(numObjects_, 0);
        // An object whose children are being visited; next is the index of the first child not yet
        // looked at.
        struct Frame {
            quint64 obj;
            std::vector<quint64> children;
            size_t next;
        };
        std::vector<Frame> stack;
        auto push = [&](quint64 obj) -> bool {
            // There is one frame per open level, so the stack size is the nesting of the current
            // path.
            if (stack.size() >= size_t(PropertyList::maxDepth()))
                return false;
            Frame f{obj, {}, 0};
            if (!children(obj, f.children))
                return false;
            // State 1 means open on the current path; meeting such an object again shows that the
            // path has led back to itself.
            state_[obj] = 1;
            stack.push_back(std::move(f));
            return true;
        };
        if (!push(top))
            return fail(error, QStringLiteral("binary property list is malformed or nested too deeply"));
        while (!stack.empty()) {
            // push may reallocate the stack and leave f dangling, so the loop starts over after a
            // push and takes the reference anew.
            Frame& f = stack.back();
            if (f.next < f.children.size()) {
                const quint64 c = f.children[f.next++];
                if (c >= numObjects_)
                    return fail(error, QStringLiteral("binary property list refers to a missing object"));
                if (state_[c] == 1)
                    return fail(error, QStringLiteral("binary property list holds a cycle"));
                // A child in state 2 is not walked again, since its stored depth and size are
                // enough. The walk thus stays linear in the number of references however often an
                // object is shared.
                if (state_[c] == 0 && !push(c))
                    return fail(error, QStringLiteral("binary property list is malformed or nested too deeply"));
                continue;
            }
            // All children are finished here, so their figures are final. A leaf gets depth 0 and
            // size 1; an array that names one 5-node object twice gets 1 + 5 + 5 = 11, because the
            // reader will build that object twice.
            quint32 depth = 0;
            quint64 size = 1;
            for (quint64 c : f.children) {
                depth = std::max(depth, depth_[c] + 1);
                size += size_[c];
                // Tested after each addition: stored sizes are within the limit, so the sum cannot
                // come near the end of quint64.
                if (size > kMaxExpandedNodes)
                    return fail(error, QStringLiteral("binary property list expands to too many values"));
            }
            // The stack limit does not cover this case: a short path can end at a finished object
            // that already has many levels below it.
            if (depth > quint32(PropertyList::maxDepth()))
                return fail(error, QStringLiteral("binary property list is nested too deeply"));
            depth_[f.obj] = depth;
            size_[f.obj] = size;
            state_[f.obj] = 2;
            stack.pop_back();
        }
        return true;
    }

private:
    static bool fail(QString* error, const QString& m)
    {
        setError(error, m);
        return false;
    }

    // Looks up where obj starts. A valid start lies after the 8-byte header and before the offset
    // table.
    bool objectOffset(quint64 obj, quint64& off) const
    {
        const quint64 at = offsetTable_ + obj * offsetSize_;
        if (at + offsetSize_ > n_ - 32)
            return false;
        off = readBigEndian(d_ + at, offsetSize_);
        return off >= 8 && off < offsetTable_;
    }

    // Reads the element count of a container or a string at pos (just after the marker).
    bool count(unsigned info, quint64& pos, quint64& value) const
    {
        // Lengths 0 to 14 sit in the marker's low four bits; 15 says that an integer with the
        // length follows. After marker 0xAF, the bytes 11 01 2C give a 2-byte length of 300, and
        // pos ends on the first byte of the content.
        if (info != 0xF) {
            value = info;
            return true;
        }
        if (pos >= offsetTable_)
            return false;
        const unsigned m = d_[pos++];
        if ((m >> 4) != 0x1)
            return false;
        const int bytes = 1 << (m & 0xF);
        // The low four bits can ask for up to 1 << 15 bytes, far more than readBigEndian can hold.
        if (bytes > 8 || pos + quint64(bytes) > offsetTable_)
            return false;
        value = readBigEndian(d_ + pos, bytes);
        pos += quint64(bytes);
        return true;
    }

    // Collects the references of a container. Other types return true with out empty and so become
    // leaves, their contents left for BinaryReader to examine. The references are not
    // range-checked here; run does that before it uses one as an index.
    bool children(quint64 obj, std::vector<quint64>& out) const
    {
        quint64 pos;
        if (!objectOffset(obj, pos))
            return false;
        const unsigned marker = d_[pos++];
        const unsigned type = marker >> 4;
        // 0xA is an array, 0xC a set and 0xD a dictionary. Sets are walked here although
        // BinaryReader refuses them.
        if (type != 0xA && type != 0xC && type != 0xD)
            return true;
        quint64 cnt;
        if (!count(marker & 0xF, pos, cnt))
            return false;
        const quint64 refs = type == 0xD ? cnt * 2 : cnt;
        // cnt * 2 can wrap only for a cnt beyond n_, which is refused first. The division then
        // limits refs to the bytes that are left, before memory is reserved for them.
        if (cnt > n_ || refs > (offsetTable_ - pos) / refSize_)
            return false;
        out.reserve(size_t(refs));
        for (quint64 i = 0; i < refs; ++i)
            out.push_back(readBigEndian(d_ + pos + i * refSize_, refSize_));
        return true;
    }

    const unsigned char* d_;
    quint64 n_;
    int offsetSize_ = 0;
    int refSize_ = 0;
    quint64 numObjects_ = 0;
    quint64 offsetTable_ = 0;
    // Indexed by object number: 0 not visited, 1 open on the stack, 2 finished.
    std::vector<unsigned char> state_;
    // Levels below the object; meaningful once its state is 2.
    std::vector<quint32> depth_;
    // Values the object expands to, itself included; also set on reaching state 2.
    std::vector<quint64> size_;
};

// ---- binary reader ----
// Runs after BinaryCheck, so references are in range, there is no cycle, the nesting is
// bounded and the expanded size is limited; every byte read is still bounds-checked.

class BinaryReader {
public:
    BinaryReader(const QByteArray& data)
        : d_(reinterpret_cast<const unsigned char*>(data.constData())), n_(quint64(data.size()))
    {
        // No length test is needed, provided BinaryCheck has accepted the same bytes.
        const unsigned char* t = d_ + n_ - 32;
        offsetSize_ = t[6];
        refSize_ = t[7];
        numObjects_ = readBigEndian(t + 8, 8);
        top_ = readBigEndian(t + 16, 8);
        offsetTable_ = readBigEndian(t + 24, 8);
    }

    QVariant run(QString* error)
    {
        // An invalid QVariant is the failure signal throughout; false, 0 and empty containers are
        // valid values and pass.
        QVariant v = object(top_, 0);
        if (!v.isValid())
            setError(error, error_.isEmpty() ? QStringLiteral("binary property list is malformed") : error_);
        return v;
    }

private:
    QVariant fail(const QString& m)
    {
        // The first message is kept because it comes from the place where reading broke off.
        if (error_.isEmpty())
            error_ = m;
        return {};
    }

    // Written as a subtraction so that pos + len cannot wrap. The object area ends where the
    // offset table begins.
    bool has(quint64 pos, quint64 len) const { return pos <= offsetTable_ && len <= offsetTable_ - pos; }

    bool count(unsigned info, quint64& pos, quint64& value) const
    {
        if (info != 0xF) {
            value = info;
            return true;
        }
        if (!has(pos, 1))
            return false;
        const unsigned m = d_[pos++];
        if ((m >> 4) != 0x1 || (m & 0xF) > 3)
            return false;
        const int bytes = 1 << (m & 0xF);
        if (!has(pos, quint64(bytes)))
            return false;
        value = readBigEndian(d_ + pos, bytes);
        pos += quint64(bytes);
        return true;
    }

    // Decodes obj and, by recursion, what it refers to. A shared object is decoded anew at each
    // reference, so the work follows the expanded size that BinaryCheck has capped.
    QVariant object(quint64 obj, int depth)
    {
        if (depth > PropertyList::maxDepth())
            return fail(QStringLiteral("binary property list is nested too deeply"));
        if (obj >= numObjects_)
            return fail(QStringLiteral("binary property list refers to a missing object"));
        const quint64 at = offsetTable_ + obj * offsetSize_;
        // This entry exists because obj is below numObjects_ and BinaryCheck has made sure that so
        // many entries fit before the trailer.
        quint64 pos = readBigEndian(d_ + at, offsetSize_);
        if (pos < 8 || !has(pos, 1))
            return fail(QStringLiteral("binary property list has a bad offset"));
        const unsigned marker = d_[pos++];
        const unsigned type = marker >> 4;
        const unsigned info = marker & 0xF;
        switch (type) {
        case 0x0:
            // 0x08 is false and 0x09 is true; other markers of this group, null among them, are
            // refused.
            if (marker == 0x08 || marker == 0x09)
                return QVariant(marker == 0x09);
            return fail(QStringLiteral("binary property list holds an unsupported value"));
        case 0x1: {
            // info is the base-2 logarithm of the byte count, so 4 stands for 16 bytes.
            if (info > 4 || !has(pos, quint64(1) << info))
                return fail(QStringLiteral("binary property list holds a malformed integer"));
            const int bytes = 1 << info;
            if (bytes == 16) {
                // Written for values beyond 64 bits; only those that fit a signed 64-bit value are read.
                const quint64 high = readBigEndian(d_ + pos, 8);
                const quint64 low = readBigEndian(d_ + pos + 8, 8);
                // The high word must be a plain sign extension of the low one. High 0 with low 5
                // is 5, and all ones in both is -1; high 0 with low 2^63 would turn negative in
                // the cast and is refused.
                if (!((high == 0 && low <= quint64(std::numeric_limits<qint64>::max()))
                      || (high == ~quint64(0) && low > quint64(std::numeric_limits<qint64>::max()))))
                    return fail(QStringLiteral("binary property list holds an integer out of range"));
                return QVariant(qint64(low));
            }
            // One byte FF therefore reads as 255, while eight bytes FF read as -1.
            return QVariant(qint64(readBigEndian(d_ + pos, bytes))); // 8 bytes are signed; fewer are unsigned
        }
        case 0x2: {
            if (info == 2 && has(pos, 4)) {
                // readBigEndian brings the bits into host order, and memcpy then reinterprets them
                // without breaking the aliasing rules.
                const quint32 bits = quint32(readBigEndian(d_ + pos, 4));
                float f;
                std::memcpy(&f, &bits, 4);
                return QVariant(double(f));
            }
            if (info == 3 && has(pos, 8)) {
                const quint64 bits = readBigEndian(d_ + pos, 8);
                double v;
                std::memcpy(&v, &bits, 8);
                return QVariant(v);
            }
            return fail(QStringLiteral("binary property list holds a malformed real"));
        }
        case 0x3: {
            if (marker != 0x33 || !has(pos, 8))
                return fail(QStringLiteral("binary property list holds a malformed date"));
            const quint64 bits = readBigEndian(d_ + pos, 8);
            double sec;
            std::memcpy(&sec, &bits, 8);
            // The limit keeps the arithmetic below in range: 1e13 seconds are 1e16 ms, well inside
            // qint64. NaN must go too, since converting it to an integer is undefined.
            if (!std::isfinite(sec) || std::abs(sec) > 1e13)
                return fail(QStringLiteral("binary property list holds a date out of range"));
            // Rounds down to a millisecond on both sides of the epoch: 0.5 s gives 500 +
            // 978307200000 = 978307200500, and -0.0005 s gives -1 before the offset is added.
            const qint64 ms = qint64(std::floor(sec * 1000.0)) + kPlistEpochOffset * 1000;
            return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            quint64 len;
            if (!count(info, pos, len))
                return fail(QStringLiteral("binary property list holds a malformed length"));
            // Type 0x6 counts UTF-16 units of two bytes, so 3 units take 6 bytes. The doubling can
            // wrap only for a len that the n_ test refuses.
            const quint64 bytes = type == 0x6 ? len * 2 : len;
            if (len > n_ || !has(pos, bytes))
                return fail(QStringLiteral("binary property list holds a value that runs past its end"));
            const char* p = reinterpret_cast<const char*>(d_ + pos);
            // The bytes are copied, so the result does not depend on the input buffer.
            if (type == 0x4)
                return QVariant(QByteArray(p, qsizetype(bytes)));
            if (type == 0x5)
                return QVariant(QString::fromLatin1(p, qsizetype(bytes)));
            QString str(qsizetype(len), Qt::Uninitialized);
            // Units are taken one by one, so a surrogate pair stays two QChars, as QString stores
            // it.
            for (quint64 i = 0; i < len; ++i)
                str[qsizetype(i)] = QChar(char16_t(readBigEndian(d_ + pos + 2 * i, 2)));
            return QVariant(str);
        }
        case 0xA:
        case 0xD: {
            quint64 cnt;
            if (!count(info, pos, cnt))
                return fail(QStringLiteral("binary property list holds a malformed length"));
            const quint64 refs = type == 0xD ? cnt * 2 : cnt;
            if (cnt > n_ || !has(pos, refs * refSize_))
                return fail(QStringLiteral("binary property list holds a container that runs past its end"));
            auto ref = [&](quint64 i) { return readBigEndian(d_ + pos + i * refSize_, refSize_); };
            if (type == 0xA) {
                QVariantList list;
                list.reserve(qsizetype(cnt));
                for (quint64 i = 0; i < cnt; ++i) {
                    QVariant v = object(ref(i), depth + 1);
                    // The failing call has already recorded its message, so only the invalid value
                    // is passed up.
                    if (!v.isValid())
                        return {};
                    list.append(std::move(v));
                }
                return QVariant(list);
            }
            // The references hold all keys first, then all values: with 3 entries, refs 0 to 2 are
            // keys and entry 1 has its value at ref 3 + 1 = 4.
            QVariantMap map;
            for (quint64 i = 0; i < cnt; ++i) {
                const QVariant key = object(ref(i), depth + 1);
                if (!key.isValid())
                    return {};
                if (key.typeId() != QMetaType::QString)
                    return fail(QStringLiteral("binary property list holds a dictionary key that is not a string"));
                QVariant v = object(ref(cnt + i), depth + 1);
                if (!v.isValid())
                    return {};
                // A repeated key replaces the earlier value, so the last one wins.
                map.insert(key.toString(), std::move(v));
            }
            return QVariant(map);
        }
        default:
            return fail(QStringLiteral("binary property list holds an unsupported value"));
        }
    }

    const unsigned char* d_;
    quint64 n_;
    int offsetSize_ = 0;
    int refSize_ = 0;
    quint64 numObjects_ = 0;
    quint64 top_ = 0;
    quint64 offsetTable_ = 0;
    QString error_;
};

// ---- XML reader ----

class XmlReader {
public:
    // run() and value() share the position of this pull parser, and each step counts on the one
    // before having left it at the end of an element.
    explicit XmlReader(const QByteArray& data) : xml_(data) {}

    QVariant run(QString* error)
    {
        QVariant result;
        if (xml_.readNextStartElement()) {
            // The plist wrapper is optional; without it the root element itself is taken as the
            // value.
            if (xml_.name() == QLatin1String("plist")) {
                if (xml_.readNextStartElement())
                    result = value(0);
                else
                    fail(QStringLiteral("property list holds no value"));
                // value() stopped at the end tag of the first value, so this read either finds a
                // sibling, which is refused, or runs to the closing plist tag. Input cut off after
                // the value shows up as a parser error, which the next test catches.
                if (result.isValid() && xml_.readNextStartElement())
                    result = fail(QStringLiteral("property list holds more than one value"));
            } else {
                result = value(0);
            }
        }
        if (result.isValid() && xml_.hasError())
            result = {};
        if (!result.isValid()) {
            QString m = error_;
            // A parser error replaces the reader's own message, which may only be its consequence,
            // and adds the line number.
            if (xml_.hasError())
                m = QStringLiteral("not a property list: %1 (line %2)").arg(xml_.errorString()).arg(xml_.lineNumber());
            if (m.isEmpty())
                m = QStringLiteral("not a property list (XML or binary)");
            setError(error, m);
        }
        return result;
    }

private:
    QVariant fail(const QString& m)
    {
        if (error_.isEmpty())
            error_ = m;
        return {};
    }

    // The reader is on a start element; on return it is on that element's end.
    QVariant value(int depth)
    {
        if (depth > PropertyList::maxDepth())
            return fail(QStringLiteral("property list is nested too deeply"));
        // This view is valid only until the parser's next read, so whatever depends on it is
        // settled before that.
        const QStringView name = xml_.name();
        if (name == QLatin1String("dict")) {
            QVariantMap map;
            // Each round consumes one key and its value. The recursive call returns at the value's
            // end tag, so the next read finds the next key.
            while (xml_.readNextStartElement()) {
                if (xml_.name() != QLatin1String("key"))
                    return fail(QStringLiteral("property list dictionary holds a value without a key"));
                const QString key = xml_.readElementText();
                if (xml_.hasError() || !xml_.readNextStartElement())
                    return fail(QStringLiteral("property list dictionary holds a key without a value"));
                QVariant v = value(depth + 1);
                if (!v.isValid())
                    return {};
                map.insert(key, std::move(v));
            }
            // readNextStartElement returns false at the closing tag and on an error alike;
            // hasError tells a finished dictionary from a truncated one.
            return xml_.hasError() ? QVariant() : QVariant(map);
        }
        if (name == QLatin1String("array")) {
            QVariantList list;
            while (xml_.readNextStartElement()) {
                QVariant v = value(depth + 1);
                if (!v.isValid())
                    return {};
                list.append(std::move(v));
            }
            return xml_.hasError() ? QVariant() : QVariant(list);
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool b = name == QLatin1String("true");
            // Moves on to the end tag, where the caller expects the parser; a child element inside
            // raises a parser error.
            xml_.readElementText();
            return xml_.hasError() ? QVariant() : QVariant(b);
        }
        // A copy is needed because readElementText moves the parser on and invalidates name.
        const QString kind = name.toString();
        const QString text = xml_.readElementText();
        if (xml_.hasError())
            return {};
        if (kind == QLatin1String("string") || kind == QLatin1String("key"))
            return QVariant(text);
        if (kind == QLatin1String("integer")) {
            bool ok = false;
            // ok is false for text that is not a decimal number and for one that does not fit,
            // such as 9223372036854775808.
            const qint64 v = text.trimmed().toLongLong(&ok);
            return ok ? QVariant(v) : fail(QStringLiteral("property list holds a malformed integer"));
        }
        if (kind == QLatin1String("real")) {
            bool ok = false;
            const double v = text.trimmed().toDouble(&ok);
            return ok ? QVariant(v) : fail(QStringLiteral("property list holds a malformed real"));
        }
        if (kind == QLatin1String("date")) {
            QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
            if (!dt.isValid())
                return fail(QStringLiteral("property list holds a malformed date"));
            return QVariant(dt.toUTC());
        }
        if (kind == QLatin1String("data")) {
            // Base64 in XML is often wrapped and indented, and the strict decoder stops at a
            // foreign character, so white space goes first. Characters outside Latin-1 become
            // question marks here, which the decoder refuses.
            QByteArray compact = text.toLatin1();
            compact.replace(' ', "").replace('\n', "").replace('\t', "").replace('\r', "");
            auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("property list holds malformed data"));
            return QVariant(*decoded);
        }
        return fail(QStringLiteral("property list holds an unknown element <%1>").arg(kind));
    }

    QXmlStreamReader xml_;
    QString error_;
};

// ---- QVariant -> plist ----

plist_t fromVariant(const QVariant& v, int depth, QString* error)
{
    // The node returned belongs to the caller; null means failure with error set. Depth is 0 at
    // the root and grows by one per container, the same count and limit that XmlReader uses.
    if (depth > PropertyList::maxDepth()) {
        setError(error, QStringLiteral("value is nested too deeply for a property list"));
        return nullptr;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return plist_new_uint(uint64_t(v.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // The readers return signed 64-bit integers, so a value of 2^63 or more could not be read
        // back.
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
            setError(error, QStringLiteral("integer too large for a property list"));
            return nullptr;
        }
        return plist_new_uint(uint64_t(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(v.toDouble());
    case QMetaType::QString:
        return plist_new_string(v.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return plist_new_data(b.constData(), uint64_t(b.size()));
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) {
            setError(error, QStringLiteral("invalid date"));
            return nullptr;
        }
        const qint64 ms = dt.toMSecsSinceEpoch() - kPlistEpochOffset * 1000;
        qint64 sec = ms / 1000;
        qint64 rem = ms % 1000;
        // Division rounds toward zero, but the fraction must not be negative. ms = -500 gives sec
        // 0 and rem -500, which becomes sec -1 and rem 500, the same instant.
        if (rem < 0) {
            rem += 1000;
            --sec;
        }
        // plist_new_date takes 32-bit seconds counted from 2001, about 68 years either way;
        // without this test the casts below would change the date.
        if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max()) {
            setError(error, QStringLiteral("date out of range for a property list"));
            return nullptr;
        }
        return plist_new_date(int32_t(sec), int32_t(rem * 1000));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : v.toList()) {
            plist_t child = fromVariant(item, depth + 1, error);
            if (!child) {
                // The array owns the children appended so far, so freeing it releases them as
                // well.
                plist_free(array);
                return nullptr;
            }
            // Ownership of child passes to the array, so it must not be freed here.
            plist_array_append_item(array, child);
        }
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        plist_t dict = plist_new_dict();
        // A hash comes out of toMap in key order, so equal contents are added in the same order
        // each time.
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_t child = fromVariant(it.value(), depth + 1, error);
            if (!child) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, it.key().toUtf8().constData(), child);
        }
        return dict;
    }
    default:
        // An invalid QVariant ends up here too; its typeName may be null, hence the fallback text.
        setError(error, QStringLiteral("value of type %1 cannot be stored in a property list")
                            .arg(QString::fromLatin1(v.typeName() ? v.typeName() : "invalid")));
        return nullptr;
    }
}

} // namespace

QVariant PropertyList::read(const QByteArray& data, QString* error)
{
    // Reading is our own: the library's readers abort on some hostile input (strings holding
    // NUL characters trip its assertions), and files here come from outside.
    if (data.isEmpty()) {
        setError(error, QStringLiteral("property list is empty"));
        return {};
    }
    // readFile passes the same limit when it loads a file; this test also covers bytes that come
    // from elsewhere.
    if (data.size() > maxInputSize()) {
        setError(error, QStringLiteral("property list is too large"));
        return {};
    }
    if (data.startsWith("bplist00")) {
        BinaryCheck check(data);
        if (!check.run(error))
            return {};
        return BinaryReader(data).run(error);
    }
    return XmlReader(data).run(error);
}

QVariant PropertyList::readFile(const QString& path, QString* error)
{
    // Collects the message even when the caller passed no error pointer, so that a parse failure
    // can be prefixed with the path. A loading failure is passed on as it stands.
    QString inner;
    const std::optional<QByteArray> bytes = FileManager::contentsOfRegularFile(path, maxInputSize(), &inner);
    if (!bytes) {
        setError(error, inner);
        return {};
    }
    QVariant v = read(*bytes, &inner);
    if (!v.isValid())
        setError(error, QStringLiteral("%1: %2").arg(path, inner));
    return v;
}

QByteArray PropertyList::write(const QVariant& root, Format format, QString* error)
{
    if (format == Format::Binary)
        return BinaryPropertyListWriter::write(root, maxDepth(), error);
    // Owns the whole tree from here on and frees it on each return below.
    PlistPtr node(fromVariant(root, 0, error));
    if (!node)
        return {};
    char* out = nullptr;
    uint32_t len = 0;
    QByteArray result;
    plist_to_xml(static_cast<plist_t>(node.get()), &out, &len);
    // The buffer belongs to libplist, so the text is copied before plist_to_xml_free releases it.
    if (out)
        result = QByteArray(out, qsizetype(len));
    plist_to_xml_free(out);
    // Even the smallest document has its XML wrapper, so an empty result can only mean failure;
    // writeFile relies on that.
    if (result.isEmpty())
        setError(error, QStringLiteral("property list could not be serialised"));
    return result;
}

bool PropertyList::writeFile(const QVariant& root, const QString& path, Format format, QString* error)
{
    // Serialising comes first, so a value that cannot be stored leaves the file at path as it was.
    const QByteArray data = write(root, format, error);
    if (data.isEmpty())
        return false;
    return writeFileByRename(data, path, error);
}

bool writeFileByRename(const QByteArray& data, const QString& path, QString* error)
{
    if (FileManager::injectedFault(FileManager::Operation::Write, path, error))
        return false;
    // QSaveFile writes a new file beside the target and renames it over the target on commit,
    // so the old inode (and any hard link to it) stays untouched.
    QSaveFile file(path);
    // Where no temporary file can be created beside the target, the fallback would write into the
    // target itself, and a failure midway would lose the old contents.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    // A short count is a failure as well. cancelWriting then makes sure that the partial file is
    // not renamed over the target.
    if (file.write(data) != data.size()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    // Until commit succeeds the target keeps its old contents, so its result has to be checked:
    // buffered data may fail to reach the disk only now.
    if (!file.commit()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
