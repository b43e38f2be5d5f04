#pragma once
// Writes a binary property list ("bplist00"), built from the leaves up: every value added gives
// back its reference, and a container takes the references of its members. Equal strings are
// stored once, so keyed archives, which repeat their keys and class names in every object, stay
// small. The value types are PropertyList's.
//
// Our own rather than the library's: saving a project archives thousands of small objects, and
// building the library's node tree first cost more than the whole rest of the save. The keyed
// archiver builds its records here directly, with no value tree in between.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

class QDateTime;

class BinaryPropertyListWriter {
public:
    // The encoded list, or an empty array with a message for an unsupported value, a map key
    // that is not a string, an unsigned value above INT64_MAX, an invalid date or nesting deeper
    // than maxDepth.
    static QByteArray write(const QVariant& root, int maxDepth, QString* error);

    explicit BinaryPropertyListWriter(int maxDepth);

    quint32 addBool(bool value);
    quint32 addInteger(qint64 value);
    quint32 addReal(double value);
    quint32 addData(const QByteArray& value);
    quint32 addString(const QString& value);
    // False (and error()) for an invalid date.
    bool addDate(const QDateTime& value, quint32* ref);
    // A bool, number, string, data or date value. Failed (and error()) for an unsigned value
    // above INT64_MAX ("integer too large for <target>") or an invalid date.
    enum class Scalar { Added, NotScalar, Failed };
    Scalar addScalar(const QVariant& value, quint32* ref, const QString& target = QStringLiteral("a property list"));
    // A plain value tree; false (and error()) for what write() refuses. depth is the value's own.
    bool add(const QVariant& value, int depth, quint32* ref);

    // A container is opened, given its members in order and closed; a container opened while
    // another is open is closed before the outer one takes its next member.
    using Container = size_t;
    Container openContainer() const { return pending_.size(); }
    void appendItem(quint32 ref) { pending_.push_back(ref); }
    // A dictionary entry whose key is not yet in the dictionary.
    void appendEntry(quint32 key, quint32 value);
    // A dictionary entry; a key given again replaces its earlier value.
    void setEntry(Container dictionary, quint32 key, quint32 value);
    quint32 closeArray(Container array);
    quint32 closeDictionary(Container dictionary);

    QString error() const { return error_; }
    // The list whose top object is top.
    QByteArray encode(quint32 top) const;

private:
    enum class Kind : unsigned char { Bool, Int, Real, Date, Data, String, Array, Dict };
    // Small and free of members that allocate: a save writes tens of thousands of them.
    struct Object {
        Kind kind;
        bool flag = false;  // Bool's value
        quint32 first = 0;  // String, Data: index into text_ / data_; Array, Dict: into refs_
        quint32 count = 0;  // Array: items; Dict: pairs (the keys' indexes, then the values')
        qint64 integer = 0; // Int's value
        double real = 0;    // Real's and Date's value
    };

    quint32 push(const Object& o);

    int maxDepth_;
    QString error_;
    std::vector<Object> objects_;
    std::vector<quint32> refs_;
    // The members of the open containers, innermost last; a dictionary's as key, value pairs.
    std::vector<quint32> pending_;
    std::vector<QString> text_;
    std::vector<QByteArray> data_;
    QHash<QString, quint32> strings_;
};
