// libFuzzer target: the keyed unarchiver (and the property-list reader under it) must reject
// any input cleanly. Two record classes are registered so record decoding paths are reached.
#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/PropertyList.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

// Holds a child of its own type, so an input can nest records to any depth or point one back at
// another. It is decoded through the static decodeWithCoder, while FuzzOther is decoded through
// its constructor.
class FuzzItem : public Archivable {
public:
    QString archiveClassName() const override { return "FuzzItem"; }
    void encodeWithCoder(KeyedArchiver& c) override { c.encodeObject("child", child); }
    static std::shared_ptr<FuzzItem> decodeWithCoder(KeyedUnarchiver& c)
    {
        auto item = std::make_shared<FuzzItem>();
        // The results are dropped on purpose. What counts is that each typed decoder meets
        // whatever the input stored under its key, a missing value or one of another type
        // included.
        c.decodeInt("i");
        c.decodeInt64("l");
        c.decodeDouble("d");
        c.decodeBool("b");
        c.decodeString("s");
        c.decodeData("data");
        c.decodeDate("date");
        c.decodeColor("colour");
        c.decodeImage("picture");
        c.decodeArray("list");
        c.decodeDictionary("dict");
        c.decodeObjects<FuzzItem>("items");
        item->child = c.decodeObject<FuzzItem>("child");
        return item;
    }
    std::shared_ptr<FuzzItem> child;
};

// Asks for "any" without naming a class, so the untyped object path is reached from inside a
// record.
class FuzzOther : public Archivable {
public:
    explicit FuzzOther(KeyedUnarchiver& c) { c.decodeObject("any"); }
    QString archiveClassName() const override { return "FuzzOther"; }
    void encodeWithCoder(KeyedArchiver&) override {}
};

bool registerClasses()
{
    KeyedClassRegistry::registerClass<FuzzItem>("FuzzItem");
    KeyedClassRegistry::registerClass<FuzzOther>("FuzzOther");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static initialiser runs the registration once per process, before the first decode needs
    // the class names.
    static const bool registered = registerClasses();
    (void)registered;
    // Wraps libFuzzer's buffer without copying it, so bytes must not be used after this call
    // returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const QVariant root = KeyedUnarchiver::unarchiveObjectWithData(bytes, &error);
    if (!root.isValid() && error.isEmpty())
        __builtin_trap(); // every failure must say why
    // Whatever reads back must also write back.
    const QVariant plist = PropertyList::read(bytes);
    if (plist.isValid()) {
        PropertyList::write(plist, PropertyList::Format::Binary);
        PropertyList::write(plist, PropertyList::Format::Xml);
    }
    return 0;
}
