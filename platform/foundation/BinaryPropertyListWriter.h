#pragma once
// Writes a QVariant tree as a binary property list ("bplist00") in one pass over the tree and
// one over the flattened objects. Equal strings are stored once, so keyed archives, which repeat
// their keys and class names in every object, stay small. The value types are PropertyList's.
//
// Our own rather than the library's: saving a project archives thousands of small objects, and
// building the library's node tree first cost more than the whole rest of the save.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

class BinaryPropertyListWriter {
public:
    // The encoded list, or an empty array with a message for an unsupported value, a map key
    // that is not a string, an unsigned value above INT64_MAX, an invalid date or nesting deeper
    // than maxDepth.
    static QByteArray write(const QVariant& root, int maxDepth, QString* error);

private:
    enum class Kind : unsigned char { Bool, Int, Real, Date, Data, String, Array, Dict };
    struct Object {
        explicit Object(Kind k) : kind(k) {}
        Kind kind;
        bool flag = false;  // Bool's value
        qint64 integer = 0; // Int's value
        double real = 0;    // Real's and Date's value
        QByteArray bytes;   // Data's bytes
        QString string;     // String's text
        // Array: the items' indexes; Dict: the keys' indexes, then the values'.
        std::vector<quint32> refs;
    };

    explicit BinaryPropertyListWriter(int maxDepth) : maxDepth_(maxDepth) {}
    bool add(const QVariant& v, int depth, quint32* index);
    quint32 addString(const QString& s);
    QByteArray encode() const;

    int maxDepth_;
    QString error_;
    std::vector<Object> objects_;
    QHash<QString, quint32> strings_;
};
