/*
 * Cleans a template's property dictionary in two passes. The first walks the whole tree and leaves
 * out reals that are not finite, whatever their key. The second runs a Checker over the known
 * keys, which drops bad durations and cuts other numbers to their limits. Both work on copies, so
 * the caller's dictionary stays as it was, and a nested dictionary has to be written back into its
 * parent after checking. Keys that are absent stay absent: no default is filled in here.
 */
#include "render/TemplateInformation.h"

#include "model/items/QuartzInfoKeys.h"
#include "render/RenderLog.h"

#include <QVariantList>
#include <algorithm>
#include <cmath>
#include <optional>

namespace TemplateInformation {

namespace {

// Places are fractions of the picture, as the composer cuts them; zooms are factors.
constexpr double kMaxPlace = 8;
// The lower limit keeps a zoom above zero: 0 and -2 both become 0.001.
constexpr double kMinZoom = 1e-3, kMaxZoom = 32;
constexpr double kMaxRatio = 100;
constexpr double kMaxCount = 10000;

// Goes by the stored type, because QVariant would also convert a bool or a numeric string such as
// "5" to a double. Those count as wrong here.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Gives a value only for a finite number, so callers can compare and clamp it without a NaN case.
std::optional<double> numberOf(const QVariant& v)
{
    if (!isNumber(v))
        return std::nullopt;
    const double d = v.toDouble();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// Drops every real that is not finite, at any depth.
QVariant withoutNonFinite(const QVariant& v, const QString& path, const QString& source, int depth = 0)
{
    // Bounds the recursion on deeply nested input. The invalid result makes the calling level
    // leave the value out.
    if (depth > 64)
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        if (std::isfinite(v.toDouble()))
            return v;
        qCWarning(lcRender, "Template property list %s: \"%s\" is not a finite number, ignored", qUtf8Printable(source),
                  qUtf8Printable(path));
        return {};
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        QVariantMap out;
        const QVariantMap in = v.toMap();
        for (auto it = in.begin(); it != in.end(); ++it) {
            // The path serves the log line only: key b inside a is named "a.b", and the third
            // element of a list there "a.b[2]".
            QVariant kept = withoutNonFinite(it.value(), path.isEmpty() ? it.key() : path + '.' + it.key(), source,
                                             depth + 1);
            if (kept.isValid())
                out.insert(it.key(), kept);
        }
        return out;
    }
    if (v.typeId() == QMetaType::QVariantList) {
        QVariantList out;
        const QVariantList in = v.toList();
        for (qsizetype i = 0; i < in.size(); ++i) {
            // The index in the path is the one in the input. A dropped element leaves no gap, so
            // later ones move up: of three elements with a bad second, the third ends at index 1.
            QVariant kept = withoutNonFinite(in[i], QStringLiteral("%1[%2]").arg(path).arg(i), source, depth + 1);
            if (kept.isValid())
                out.append(kept);
        }
        return out;
    }
    // Strings, integers, bools and other types cannot hold a NaN or an infinity and pass
    // unchanged.
    return v;
}

// Edits the map it is handed in place and keeps the source name for its log lines.
class Checker {
public:
    explicit Checker(const QString& source) : m_source(source) {}

    // A number above 0 and at most kMaxDuration, or the key is dropped.
    void duration(QVariantMap& m, const QString& key)
    {
        if (!m.contains(key))
            return;
        const std::optional<double> d = numberOf(m.value(key));
        // A bad duration is dropped, not cut, so no made-up length reaches the timeline: 3600
        // stays, while 0, -1 and 3601 lose their key.
        if (d && *d > 0 && *d <= kMaxDuration)
            return;
        drop(m, key, QStringLiteral("is not a duration above 0 s and up to %1 s").arg(kMaxDuration));
    }

    // A number cut to [lo, hi]; anything else is dropped.
    void range(QVariantMap& m, const QString& key, double lo, double hi, const QString& path = {})
    {
        if (!m.contains(key))
            return;
        const std::optional<double> d = numberOf(m.value(key));
        // The key is looked up in m alone; the path only makes the logged name complete.
        const QString name = path.isEmpty() ? key : path + '.' + key;
        if (!d) {
            drop(m, key, QStringLiteral("is not a number"), name);
            return;
        }
        const double cut = std::clamp(*d, lo, hi);
        // Writes back only when the limit changed the number, so an integer within range keeps its
        // type. With limits of -8 and 8, 12 is stored as the double 8.
        if (cut != *d) {
            qCWarning(lcRender, "Template property list %s: \"%s\" %g is cut to %g", qUtf8Printable(m_source),
                      qUtf8Printable(name), *d, cut);
            m.insert(key, cut);
        }
    }

    // Checks one nested dictionary of the arguments: the keys in places get the place limits,
    // those in zooms the zoom limits. Anything but a dictionary is removed whole.
    void place(QVariantMap& arguments, const QString& which, const QStringList& places, const QStringList& zooms)
    {
        if (!arguments.contains(which))
            return;
        if (arguments.value(which).typeId() != QMetaType::QVariantMap) {
            drop(arguments, which, QStringLiteral("is not a dictionary"),
                 QuartzInfoKeys::DefaultArguments + '.' + which);
            return;
        }
        QVariantMap m = arguments.value(which).toMap();
        const QString path = QuartzInfoKeys::DefaultArguments + '.' + which;
        for (const QString& key : places)
            range(m, key, -kMaxPlace, kMaxPlace, path);
        for (const QString& key : zooms)
            range(m, key, kMinZoom, kMaxZoom, path);
        // toMap() gave a copy, so the cut values count only once they are stored again.
        arguments.insert(which, m);
    }

private:
    void drop(QVariantMap& m, const QString& key, const QString& why, const QString& name = {})
    {
        qCWarning(lcRender, "Template property list %s: \"%s\" %s, ignored", qUtf8Printable(m_source),
                  qUtf8Printable(name.isEmpty() ? key : name), qUtf8Printable(why));
        m.remove(key);
    }

    QString m_source;
};

} // namespace

QVariantMap checked(const QVariantMap& information, const QString& source)
{
    using namespace QuartzInfoKeys;
    // Runs first and over all keys, so numbers that the checks below do not name are covered too.
    QVariantMap info = withoutNonFinite(information, QString(), source).toMap();
    Checker check(source);
    check.duration(info, BestDuration);
    check.duration(info, NormalDuration);
    for (const QString& key : {FirstRatio, LastRatio, VideoStartRatio})
        check.range(info, key, 0, kMaxRatio);
    check.range(info, QStringLiteral("BestCount"), 0, kMaxCount);
    if (info.contains(DefaultArguments)) {
        if (info.value(DefaultArguments).typeId() != QMetaType::QVariantMap) {
            qCWarning(lcRender, "Template property list %s: \"%s\" is not a dictionary, ignored",
                      qUtf8Printable(source), qUtf8Printable(DefaultArguments));
            info.remove(DefaultArguments);
        } else {
            QVariantMap arguments = info.value(DefaultArguments).toMap();
            const QStringList xy{QStringLiteral("X"), QStringLiteral("Y")};
            check.place(arguments, FromInfo, xy, {QStringLiteral("Zoom")});
            check.place(arguments, ToInfo, xy, {QStringLiteral("Zoom")});
            // The mask has no zoom; its width and height share the -8 to 8 limits of the places.
            check.place(arguments, MaskInfo, xy + QStringList{QStringLiteral("Width"), QStringLiteral("Height")}, {});
            // Needed for the same reason as in place(): arguments is a copy of the nested
            // dictionary.
            info.insert(DefaultArguments, arguments);
        }
    }
    return info;
}

} // namespace TemplateInformation
