/*
 * Loads a composition from JSON into a Document that callers can only read. The public entry
 * points pass bytes to load, which runs a Parser over the top-level object; the Parser descends
 * through inputs, outputs and layers, turning numbers, colours, strings, picture sources and clips
 * into typed values with their defaults filled in. A mistake that is refused throws ParseError
 * through fail, with the place in the JSON tree at the front of the message, and load turns it
 * into a null result and a text. Pictures named by file are read during parsing too, so one that
 * is missing stops the load.
 */
#include "composer/QCComposition.h"

#include "composer/ComposerLog.h"

#include "foundation/FileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <stdexcept>

using namespace composer;

namespace {

// Limits what compositionWithFile reads from disk; compositionWithData takes its bytes as given.
constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;
// Shared by layers and numbers: a number starts at the depth of the layer holding it. A layer at
// depth 32 can hold plain numbers, but a ramp or a list of frames inside one would be at 33 and is
// refused.
constexpr int kMaxDepth = 32;

// Stays inside this unit: load catches it, so callers see a null pointer and a message instead.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn lets the parse functions end in a call to it without a return value. The text
// travels as UTF-8 and is turned back into a QString in load.
[[noreturn]] void fail(const QString& what)
{
    throw ParseError(what.toStdString());
}

// No conversion is attempted, so the string "5" is refused. A missing value is refused as well,
// which is why callers with an optional field test for it first.
double finiteNumber(const QJsonValue& v, const QString& where)
{
    if (!v.isDouble())
        fail(QStringLiteral("%1: a number is expected").arg(where));
    const double d = v.toDouble();
    if (!std::isfinite(d))
        fail(QStringLiteral("%1: the number is not finite").arg(where));
    return d;
}

// Takes what QColor reads: names and hex forms. With eight digits alpha comes first, so
// "#80ff0000" is a half-transparent red.
QColor parseColorString(const QString& s, const QString& where)
{
    QColor c = QColor::fromString(s);
    if (!c.isValid())
        fail(QStringLiteral("%1: \"%2\" is not a colour").arg(where, s));
    return c;
}

QColor parseColorValue(const QJsonValue& v, const QString& where)
{
    if (v.isString())
        return parseColorString(v.toString(), where);
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        if (a.size() != 3 && a.size() != 4)
            fail(QStringLiteral("%1: a colour array holds 3 or 4 numbers").arg(where));
        // Alpha starts at 1, so three numbers give an opaque colour. Components outside 0..1 are
        // pulled in, not refused: [2, 0.5, 0] is read as [1, 0.5, 0].
        double c[4] = {0, 0, 0, 1};
        for (int i = 0; i < a.size(); ++i)
            c[i] = std::clamp(finiteNumber(a[i], where), 0.0, 1.0);
        return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
    }
    fail(QStringLiteral("%1: a colour is expected").arg(where));
}

// A missing or null easing is linear. Anything that is not a string reads as empty text and ends
// in the error below.
Ease parseEase(const QJsonValue& v, const QString& where)
{
    if (v.isUndefined() || v.isNull())
        return Ease::Linear;
    const QString s = v.toString();
    if (s == QLatin1String("linear"))
        return Ease::Linear;
    if (s == QLatin1String("in"))
        return Ease::In;
    if (s == QLatin1String("out"))
        return Ease::Out;
    if (s == QLatin1String("inOut"))
        return Ease::InOut;
    if (s == QLatin1String("hold"))
        return Ease::Hold;
    fail(QStringLiteral("%1: unknown easing \"%2\"").arg(where, s));
}

// True only for a plain number with no modifier in effect, since such a value is known at load
// time whatever the inputs will be.
bool isConstant(const Anim& a, double v)
{
    return a.kind == Anim::Kind::Constant && a.constant == v && a.scale == 1 && a.offset == 0 && !a.invert && !a.hasMin
           && !a.hasMax;
}

// An opaque solid over the whole frame, never moved, faded or clipped.
bool coversFrame(const Layer& l)
{
    // A colour taken from an input is ruled out even if its fallback is opaque, as it may be set
    // to something translucent later. The same holds for animated geometry, opacity and
    // visibility: when in doubt the answer is false.
    return l.type == Layer::Type::Solid && l.color.input.isEmpty() && l.color.constant.alpha() == 255 && l.clips.empty()
           && isConstant(l.x, 0) && isConstant(l.y, 0) && isConstant(l.w, 1) && isConstant(l.h, 1)
           && isConstant(l.opacity, 1) && isConstant(l.visible, 1) && isConstant(l.translateX, 0)
           && isConstant(l.translateY, 0) && isConstant(l.rotation, 0) && isConstant(l.scale, 1)
           && isConstant(l.scaleX, 1) && isConstant(l.scaleY, 1);
}

// Recursive descent over the JSON tree. The methods return finished values or throw, and carry the
// path of the current element in where for the messages; the base folder is the only state, so the
// order of calls does not matter except where a value is derived from earlier ones.
class Parser {
public:
    Parser(QString base) : m_base(std::move(base)) {}

    Document parse(const QJsonObject& root)
    {
        Document doc;
        const QString format = root.value(QLatin1String("format")).toString();
        // Checked before anything else, so a file of another kind gets this message and not one
        // about its fields.
        if (format != QLatin1String("composer/1"))
            fail(QStringLiteral("format: \"composer/1\" is expected"));
        doc.name = root.value(QLatin1String("name")).toString();
        if (root.contains(QLatin1String("background")))
            doc.background = parseColorValue(root.value(QLatin1String("background")), QStringLiteral("background"));
        parseInputs(root.value(QLatin1String("inputs")), doc);
        parseOutputs(root.value(QLatin1String("outputs")), doc);
        doc.layers = parseLayers(root.value(QLatin1String("layers")), QStringLiteral("layers"), 0);
        // Must follow parseLayers. Either the background is opaque or the first layer is an opaque
        // solid over the whole frame; an opaque solid further up the list does not count.
        doc.opaqueBase = doc.background.alpha() == 255 || (!doc.layers.empty() && coversFrame(doc.layers.front()));
        return doc;
    }

private:
    void parseInputs(const QJsonValue& v, Document& doc)
    {
        // Missing means no inputs, whereas an explicit null falls through to the error.
        if (v.isUndefined())
            return;
        if (!v.isObject())
            fail(QStringLiteral("inputs: an object is expected"));
        const QJsonObject o = v.toObject();
        // QJsonObject iterates in sorted key order, so the ports end up sorted by name, not in the
        // order of the file.
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString where = QStringLiteral("inputs.%1").arg(it.key());
            if (!it.value().isObject())
                fail(where + QStringLiteral(": an object is expected"));
            const QJsonObject p = it.value().toObject();
            InputPort port;
            port.name = it.key();
            const QString type = p.value(QLatin1String("type")).toString();
            const QJsonValue def = p.value(QLatin1String("default"));
            if (type == QLatin1String("number")) {
                port.type = InputPort::Type::Number;
                // Numbers and colours have their defaults checked strictly. For the other types a
                // default of the wrong kind is quietly replaced by false, an empty string or an
                // empty container.
                port.defaultValue = def.isUndefined() ? 0.0 : finiteNumber(def, where);
            } else if (type == QLatin1String("boolean")) {
                port.type = InputPort::Type::Boolean;
                port.defaultValue = def.toBool(false);
            } else if (type == QLatin1String("string")) {
                port.type = InputPort::Type::String;
                port.defaultValue = def.toString();
            } else if (type == QLatin1String("color")) {
                port.type = InputPort::Type::Color;
                port.defaultValue = def.isUndefined() ? QColor(Qt::white) : parseColorValue(def, where);
            } else if (type == QLatin1String("image")) {
                port.type = InputPort::Type::Image;
                // A picture cannot have a default in JSON: whatever is written there is ignored
                // and the port starts with a null image.
                port.defaultValue = QImage();
            } else if (type == QLatin1String("dictionary")) {
                port.type = InputPort::Type::Dictionary;
                port.defaultValue = def.isObject() ? def.toObject().toVariantMap() : QVariantMap();
            } else if (type == QLatin1String("array")) {
                port.type = InputPort::Type::Array;
                port.defaultValue = def.isArray() ? def.toArray().toVariantList() : QVariantList();
            } else {
                fail(QStringLiteral("%1: unknown port type \"%2\"").arg(where, type));
            }
            doc.inputs.push_back(std::move(port));
        }
    }

    void parseOutputs(const QJsonValue& v, Document& doc)
    {
        if (v.isUndefined())
            return;
        if (!v.isObject())
            fail(QStringLiteral("outputs: an object is expected"));
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString where = QStringLiteral("outputs.%1").arg(it.key());
            // An entry that is not an object reads as an empty one and is refused below for its
            // unknown type.
            const QJsonObject p = it.value().toObject();
            OutputPort port;
            port.name = it.key();
            const QString type = p.value(QLatin1String("type")).toString();
            if (type == QLatin1String("visibleIndexes")) {
                port.kind = OutputPort::Kind::VisibleIndexes;
                // Names of input ports, not values. They are not checked against the declared
                // inputs here.
                port.countInput = p.value(QLatin1String("count")).toString(QStringLiteral("Count"));
                port.timeInput = p.value(QLatin1String("time")).toString(QStringLiteral("Time"));
                // Read by the same function as a replicator's slots, so both accept the same
                // fields under the same rules.
                readSlots(p, where, port.period, port.startOffset, port.visibleFrom, port.visibleTo);
            } else if (type == QLatin1String("number")) {
                port.kind = OutputPort::Kind::Number;
                port.value = anim(p.value(QLatin1String("value")), where + QStringLiteral(".value"), 0, 0);
            } else {
                fail(QStringLiteral("%1: unknown output type \"%2\"").arg(where, type));
            }
            doc.outputs.push_back(std::move(port));
        }
    }

    // Reads the time slots of a replicator or a visibleIndexes output; offset alone is optional.
    // Item i has the local time time - offset - i * period and shows while that lies in from..to.
    // With period 2, offset 1, from 0 and to 3, item 1 shows from time 3 to time 6.
    static void readSlots(const QJsonObject& p, const QString& where, double& period, double& offset, double& from,
                          double& to)
    {
        period = finiteNumber(p.value(QLatin1String("period")), where + QStringLiteral(".period"));
        // A positive period makes the start of each slot later than the one before.
        if (period <= 0)
            fail(where + QStringLiteral(".period: must be above 0"));
        offset = p.contains(QLatin1String("offset"))
                     ? finiteNumber(p.value(QLatin1String("offset")), where + QStringLiteral(".offset"))
                     : 0.0;
        from = finiteNumber(p.value(QLatin1String("from")), where + QStringLiteral(".from"));
        to = finiteNumber(p.value(QLatin1String("to")), where + QStringLiteral(".to"));
        // Equal ends are allowed and leave a slot of a single instant.
        if (to < from)
            fail(where + QStringLiteral(": \"to\" is before \"from\""));
    }

    // Reads a number that may be animated: a plain number, a boolean as 1 or 0, or an object that
    // names its source and the steps to apply. Missing and null both give the fallback, so [null,
    // 0.2] sets the second entry of a pair and keeps the default of the first. The depth is tested
    // before anything else, even for a missing value.
    Anim anim(const QJsonValue& v, const QString& where, double fallback, int depth)
    {
        if (depth > kMaxDepth)
            fail(where + QStringLiteral(": nested too deeply"));
        if (v.isUndefined() || v.isNull())
            return Anim::constantOf(fallback);
        if (v.isDouble())
            return Anim::constantOf(finiteNumber(v, where));
        if (v.isBool())
            return Anim::constantOf(v.toBool() ? 1 : 0);
        if (!v.isObject())
            fail(where + QStringLiteral(": a number or a number object is expected"));
        const QJsonObject o = v.toObject();
        Anim a;
        // If both are present, "input" wins and "key" is ignored.
        if (o.contains(QLatin1String("input"))) {
            a.kind = Anim::Kind::Input;
            a.name = o.value(QLatin1String("input")).toString();
        } else if (o.contains(QLatin1String("key"))) {
            a.kind = Anim::Kind::Key;
            a.name = o.value(QLatin1String("key")).toString();
        } else {
            fail(where + QStringLiteral(": \"input\" or \"key\" is expected"));
        }
        if (a.name.isEmpty())
            fail(where + QStringLiteral(": the name is empty"));
        // Giving one end is enough: the other becomes 0 for rampFrom or 1 for rampTo. Both ends
        // are full numbers of their own, hence the recursion with a greater depth.
        if (o.contains(QLatin1String("rampFrom")) || o.contains(QLatin1String("rampTo"))) {
            a.rampFrom = std::make_shared<Anim>(anim(o.value(QLatin1String("rampFrom")), where, 0, depth + 1));
            a.rampTo = std::make_shared<Anim>(anim(o.value(QLatin1String("rampTo")), where, 1, depth + 1));
        }
        if (o.contains(QLatin1String("div"))) {
            a.div = finiteNumber(o.value(QLatin1String("div")), where + QStringLiteral(".div"));
            // Zero and negative divisors are refused here, at load time, and the same goes for mod
            // below.
            if (a.div <= 0)
                fail(where + QStringLiteral(".div: must be above 0"));
        }
        if (o.contains(QLatin1String("mod"))) {
            a.mod = finiteNumber(o.value(QLatin1String("mod")), where + QStringLiteral(".mod"));
            if (a.mod <= 0)
                fail(where + QStringLiteral(".mod: must be above 0"));
        }
        // Must be read before the frames, which take it over when they have no easing of their
        // own.
        a.ease = parseEase(o.value(QLatin1String("ease")), where);
        const QJsonValue frames = o.value(QLatin1String("frames"));
        if (!frames.isUndefined()) {
            if (!frames.isArray() || frames.toArray().isEmpty())
                fail(where + QStringLiteral(".frames: a list of frames is expected"));
            // Lets the first frame lie at any time, negative ones included.
            double last = -INFINITY;
            for (const QJsonValue& fv : frames.toArray()) {
                const QJsonArray fa = fv.toArray();
                if (fa.size() < 2 || fa.size() > 3)
                    fail(where + QStringLiteral(".frames: each frame is [at, value] or [at, value, ease]"));
                Frame f;
                f.at = finiteNumber(fa[0], where + QStringLiteral(".frames"));
                // Equal times pass, so a value can jump: [1, 0] followed by [1, 5] is accepted,
                // while [1, 0] followed by [0.5, 5] is not.
                if (f.at < last)
                    fail(where + QStringLiteral(".frames: frames must be in order"));
                last = f.at;
                f.value = anim(fa[1], where + QStringLiteral(".frames"), 0, depth + 1);
                // A third entry replaces the common easing even when it is null, which parseEase
                // reads as linear.
                f.ease = fa.size() == 3 ? parseEase(fa[2], where) : a.ease;
                a.frames.push_back(std::move(f));
            }
        }
        if (o.contains(QLatin1String("scale")))
            a.scale = finiteNumber(o.value(QLatin1String("scale")), where + QStringLiteral(".scale"));
        if (o.contains(QLatin1String("offset")))
            a.offset = finiteNumber(o.value(QLatin1String("offset")), where + QStringLiteral(".offset"));
        a.invert = o.value(QLatin1String("invert")).toBool(false);
        if (o.contains(QLatin1String("min"))) {
            // A flag of its own, because 0 is a perfectly good limit and cannot stand for none.
            a.hasMin = true;
            a.min = finiteNumber(o.value(QLatin1String("min")), where + QStringLiteral(".min"));
        }
        if (o.contains(QLatin1String("max"))) {
            a.hasMax = true;
            a.max = finiteNumber(o.value(QLatin1String("max")), where + QStringLiteral(".max"));
        }
        return a;
    }

    // Either a fixed colour or the name of an input. With an input, constant keeps the fallback; a
    // missing value gives the fallback alone, but null is refused by parseColorValue.
    ColorSpec colorSpec(const QJsonValue& v, const QString& where, QColor fallback)
    {
        ColorSpec c;
        c.constant = fallback;
        if (v.isUndefined())
            return c;
        if (v.isObject()) {
            c.input = v.toObject().value(QLatin1String("input")).toString();
            if (c.input.isEmpty())
                fail(where + QStringLiteral(": \"input\" is expected"));
            return c;
        }
        c.constant = parseColorValue(v, where);
        return c;
    }

    StringSpec stringSpec(const QJsonValue& v, const QString& where)
    {
        StringSpec s;
        if (v.isUndefined())
            return s;
        if (v.isString()) {
            s.constant = v.toString();
            return s;
        }
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            s.input = o.value(QLatin1String("input")).toString();
            // The text given beside the input's name. If absent, or not a string, it is empty.
            s.constant = o.value(QLatin1String("default")).toString();
            if (s.input.isEmpty())
                fail(where + QStringLiteral(": \"input\" is expected"));
            return s;
        }
        fail(where + QStringLiteral(": a string is expected"));
    }

    // Picks the first of "input", "item" and "file" that is present. The first two store a name to
    // be looked up later, while a file is read and decoded at once.
    ImageSource imageSource(const QJsonValue& v, const QString& where)
    {
        ImageSource s;
        const QJsonObject o = v.toObject();
        if (!v.isObject())
            fail(where + QStringLiteral(": a picture source object is expected"));
        if (o.contains(QLatin1String("input"))) {
            s.kind = ImageSource::Kind::Input;
            s.name = o.value(QLatin1String("input")).toString();
        } else if (o.contains(QLatin1String("item"))) {
            s.kind = ImageSource::Kind::Item;
            s.name = o.value(QLatin1String("item")).toString();
        } else if (o.contains(QLatin1String("file"))) {
            s.kind = ImageSource::Kind::File;
            s.name = o.value(QLatin1String("file")).toString();
            // Only plain names: a composition reads pictures beside itself and nowhere else.
            if (s.name.isEmpty() || s.name.contains(QLatin1Char('/')) || s.name.contains(QLatin1Char('\\'))
                || s.name.startsWith(QLatin1Char('.')))
                fail(where + QStringLiteral(": \"%1\" is not a plain file name").arg(s.name));
            const QImage img(QDir(m_base).filePath(s.name));
            if (img.isNull())
                fail(where + QStringLiteral(": the picture \"%1\" cannot be read").arg(s.name));
            // Converted once at load to a format the picture sampler accepts, so drawing does not
            // need to convert it.
            s.file = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        } else {
            fail(where + QStringLiteral(": \"input\", \"item\" or \"file\" is expected"));
        }
        // Reached by all three kinds, though an empty file name has already been refused above.
        if (s.name.isEmpty())
            fail(where + QStringLiteral(": the name is empty"));
        return s;
    }

    // A value that is not an object reads as empty and fails as an unknown shape. The numbers in a
    // clip are at the depth of its layer, not one deeper.
    Clip clip(const QJsonValue& v, const QString& where, int depth)
    {
        const QJsonObject o = v.toObject();
        Clip c;
        const QString shape = o.value(QLatin1String("shape")).toString();
        c.invert = o.value(QLatin1String("invert")).toBool(false);
        // An ellipse is described by the same x, y, w and h as a rectangle, and without them both
        // get 0, 0, 1, 1.
        if (shape == QLatin1String("rect") || shape == QLatin1String("ellipse")) {
            c.shape = shape == QLatin1String("rect") ? Clip::Shape::Rect : Clip::Shape::Ellipse;
            c.x = anim(o.value(QLatin1String("x")), where, 0, depth);
            c.y = anim(o.value(QLatin1String("y")), where, 0, depth);
            c.w = anim(o.value(QLatin1String("w")), where, 1, depth);
            c.h = anim(o.value(QLatin1String("h")), where, 1, depth);
        } else if (shape == QLatin1String("circle")) {
            c.shape = Clip::Shape::Circle;
            c.cx = anim(o.value(QLatin1String("cx")), where, 0.5, depth);
            c.cy = anim(o.value(QLatin1String("cy")), where, 0.5, depth);
            c.r = anim(o.value(QLatin1String("r")), where, 1, depth);
        } else if (shape == QLatin1String("polygon")) {
            c.shape = Clip::Shape::Polygon;
            const QJsonArray pts = o.value(QLatin1String("points")).toArray();
            // Also catches a missing list, which reads as empty.
            if (pts.size() < 3)
                fail(where + QStringLiteral(": a polygon needs at least 3 points"));
            for (const QJsonValue& p : pts) {
                const QJsonArray xy = p.toArray();
                if (xy.size() != 2)
                    fail(where + QStringLiteral(": a point is [x, y]"));
                // Both coordinates are full numbers, so single corners can be animated.
                c.points.emplace_back(anim(xy[0], where, 0, depth), anim(xy[1], where, 0, depth));
            }
        } else {
            fail(where + QStringLiteral(": unknown clip shape \"%1\"").arg(shape));
        }
        return c;
    }

    // Calls layer for the entries, and layer calls back here for groups, masks and replicators,
    // one depth further down. The order of the list is kept. A missing list is an empty one, null
    // is an error.
    std::vector<Layer> parseLayers(const QJsonValue& v, const QString& where, int depth)
    {
        std::vector<Layer> out;
        if (v.isUndefined())
            return out;
        if (!v.isArray())
            fail(where + QStringLiteral(": a list of layers is expected"));
        if (depth > kMaxDepth)
            fail(where + QStringLiteral(": layers nested too deeply"));
        int i = 0;
        // Builds paths such as layers[2].layers[0], counting from 0, which is what an error
        // message shows.
        for (const QJsonValue& lv : v.toArray())
            out.push_back(layer(lv, QStringLiteral("%1[%2]").arg(where).arg(i++), depth + 1));
        return out;
    }

    // Reads the fields shared by all types first, then those of the one type, and the shadow last.
    // Fields that do not belong to the type are ignored without an error.
    Layer layer(const QJsonValue& v, const QString& where, int depth)
    {
        if (!v.isObject())
            fail(where + QStringLiteral(": a layer object is expected"));
        const QJsonObject o = v.toObject();
        Layer l;
        l.id = o.value(QLatin1String("id")).toString();
        const QString type = o.value(QLatin1String("type")).toString();
        // Reads a named field of this layer and puts its name in the error path, so a mistake is
        // reported as, say, layers[0].opacity.
        auto num = [&](const char* key, double fallback) {
            return anim(o.value(QLatin1String(key)), where + QLatin1Char('.') + QLatin1String(key), fallback, depth);
        };
        if (o.contains(QLatin1String("frame"))) {
            const QJsonArray f = o.value(QLatin1String("frame")).toArray();
            if (f.size() != 4)
                fail(where + QStringLiteral(".frame: [x, y, w, h] is expected"));
            // An entry may be null to keep its default: [null, null, 0.5, null] is 0, 0, 0.5, 1.
            // Without "frame" the initial values of Layer stay.
            l.x = anim(f[0], where, 0, depth);
            l.y = anim(f[1], where, 0, depth);
            l.w = anim(f[2], where, 1, depth);
            l.h = anim(f[3], where, 1, depth);
        }
        if (o.contains(QLatin1String("anchor"))) {
            const QJsonArray a = o.value(QLatin1String("anchor")).toArray();
            if (a.size() != 2)
                fail(where + QStringLiteral(".anchor: [x, y] is expected"));
            l.anchorX = anim(a[0], where, 0.5, depth);
            l.anchorY = anim(a[1], where, 0.5, depth);
        }
        // The defaults here leave a layer unmoved, unscaled and fully visible. coversFrame
        // compares with the same numbers, so a change to one must be made in both.
        l.translateX = num("translateX", 0);
        l.translateY = num("translateY", 0);
        l.rotation = num("rotation", 0);
        l.scale = num("scale", 1);
        l.scaleX = num("scaleX", 1);
        l.scaleY = num("scaleY", 1);
        l.opacity = num("opacity", 1);
        l.visible = num("visible", 1);
        // A single clip may be written without its list. An empty list means no clips, but null is
        // refused.
        const QJsonValue clips = o.value(QLatin1String("clip"));
        if (clips.isObject())
            l.clips.push_back(clip(clips, where + QStringLiteral(".clip"), depth));
        else if (clips.isArray())
            for (const QJsonValue& c : clips.toArray())
                l.clips.push_back(clip(c, where + QStringLiteral(".clip"), depth));
        else if (!clips.isUndefined())
            fail(where + QStringLiteral(".clip: a clip or a list of clips is expected"));

        if (type == QLatin1String("group")) {
            l.type = Layer::Type::Group;
            l.layers = parseLayers(o.value(QLatin1String("layers")), where + QStringLiteral(".layers"), depth);
        } else if (type == QLatin1String("image")) {
            l.type = Layer::Type::Image;
            l.source = imageSource(o.value(QLatin1String("source")), where + QStringLiteral(".source"));
            // A value that is not a string counts as missing and gives "stretch"; an unknown word
            // is an error.
            const QString fit = o.value(QLatin1String("fit")).toString(QStringLiteral("stretch"));
            if (fit == QLatin1String("stretch"))
                l.fit = Layer::Fit::Stretch;
            else if (fit == QLatin1String("fit"))
                l.fit = Layer::Fit::Fit;
            else if (fit == QLatin1String("fill"))
                l.fit = Layer::Fit::Fill;
            else
                fail(where + QStringLiteral(".fit: unknown fit \"%1\"").arg(fit));
            // Mind the order: left, bottom, right, top.
            if (o.contains(QLatin1String("crop"))) {
                const QJsonArray c = o.value(QLatin1String("crop")).toArray();
                if (c.size() != 4)
                    fail(where + QStringLiteral(".crop: [left, bottom, right, top] is expected"));
                l.cropL = anim(c[0], where, 0, depth);
                l.cropB = anim(c[1], where, 0, depth);
                l.cropR = anim(c[2], where, 0, depth);
                l.cropT = anim(c[3], where, 0, depth);
            }
            l.focusX = num("focusX", 0);
            l.focusY = num("focusY", 0);
            l.zoom = num("zoom", 1);
            if (o.contains(QLatin1String("border"))) {
                const QJsonObject b = o.value(QLatin1String("border")).toObject();
                // The mere presence of the key turns the border on: an empty object gives a white
                // one of width 0.01.
                l.hasBorder = true;
                l.borderColor = b.contains(QLatin1String("color"))
                                    ? parseColorValue(b.value(QLatin1String("color")), where)
                                    : QColor(Qt::white);
                l.borderWidth = anim(b.value(QLatin1String("width")), where, 0.01, depth);
            }
        } else if (type == QLatin1String("solid")) {
            l.type = Layer::Type::Solid;
            // Without a colour the solid is opaque black.
            l.color = colorSpec(o.value(QLatin1String("color")), where + QStringLiteral(".color"), Qt::black);
        } else if (type == QLatin1String("gradient")) {
            l.type = Layer::Type::Gradient;
            // Any other kind, even a misspelt one, gives a linear gradient.
            l.radial = o.value(QLatin1String("kind")).toString() == QLatin1String("radial");
            // The defaults depend on radial, so it has to be read first: a linear gradient runs
            // from (0, 1) to (0, 0), a radial one starts from the middle at (0.5, 0.5).
            l.fromX = num("fromX", l.radial ? 0.5 : 0);
            l.fromY = num("fromY", l.radial ? 0.5 : 1);
            l.toX = num("toX", 0);
            l.toY = num("toY", 0);
            l.radius = num("radius", 0.5);
            const QJsonArray stops = o.value(QLatin1String("stops")).toArray();
            if (stops.size() < 2)
                fail(where + QStringLiteral(".stops: at least two stops are expected"));
            for (const QJsonValue& s : stops) {
                const QJsonArray sa = s.toArray();
                if (sa.size() != 2)
                    fail(where + QStringLiteral(".stops: a stop is [at, colour]"));
                // Positions are pulled into 0..1, so a stop at 1.5 lands on 1. The stops stay in
                // the order of the file.
                l.stops.push_back({std::clamp(finiteNumber(sa[0], where), 0.0, 1.0), parseColorValue(sa[1], where)});
            }
        } else if (type == QLatin1String("text")) {
            l.type = Layer::Type::Text;
            l.text = stringSpec(o.value(QLatin1String("text")), where + QStringLiteral(".text"));
            l.font = stringSpec(o.value(QLatin1String("font")), where + QStringLiteral(".font"));
            l.fontSize = num("fontSize", 36);
            // Text falls back to white, unlike a solid, which falls back to black.
            l.color = colorSpec(o.value(QLatin1String("color")), where + QStringLiteral(".color"), Qt::white);
            l.bold = o.value(QLatin1String("bold")).toBool(false);
            l.italic = o.value(QLatin1String("italic")).toBool(false);
            const QString placement = o.value(QLatin1String("placement")).toString(QStringLiteral("frame"));
            if (placement == QLatin1String("frame"))
                l.placement = Layer::Placement::Frame;
            else if (placement == QLatin1String("editor"))
                l.placement = Layer::Placement::Editor;
            else
                fail(where + QStringLiteral(".placement: unknown placement \"%1\"").arg(placement));
            l.textX = num("textX", 0.5);
            l.textY = num("textY", 0.5);
            if (o.contains(QLatin1String("outline"))) {
                const QJsonObject b = o.value(QLatin1String("outline")).toObject();
                // Switched on by the key alone, as with a border: an empty object gives black at
                // width 0.06.
                l.hasOutline = true;
                l.outlineColor = b.contains(QLatin1String("color"))
                                     ? parseColorValue(b.value(QLatin1String("color")), where)
                                     : QColor(Qt::black);
                l.outlineWidth = anim(b.value(QLatin1String("width")), where, 0.06, depth);
            }
        } else if (type == QLatin1String("mask")) {
            l.type = Layer::Type::Mask;
            // Two separate lists at the same depth, one forming the mask and one holding the
            // content. Either may be missing and is then empty.
            l.maskLayers = parseLayers(o.value(QLatin1String("mask")), where + QStringLiteral(".mask"), depth);
            l.layers = parseLayers(o.value(QLatin1String("layers")), where + QStringLiteral(".layers"), depth);
        } else if (type == QLatin1String("replicator")) {
            l.type = Layer::Type::Replicator;
            l.array = o.value(QLatin1String("array")).toString();
            if (l.array.isEmpty())
                fail(where + QStringLiteral(".array: the name of an array input is expected"));
            // The slot fields sit directly in the layer object, beside type and layers, so the
            // error path is that of the layer.
            readSlots(o, where, l.period, l.startOffset, l.visibleFrom, l.visibleTo);
            // Anything but "reverse" keeps the forward order.
            l.reverse = o.value(QLatin1String("order")).toString() == QLatin1String("reverse");
            l.layers = parseLayers(o.value(QLatin1String("layers")), where + QStringLiteral(".layers"), depth);
        } else {
            fail(where + QStringLiteral(": unknown layer type \"%1\"").arg(type));
        }
        // Outside the chain of types, so any layer can have one. As the key alone counts, an empty
        // object gives the default colour and offsets of 0.01 and -0.01.
        if (o.contains(QLatin1String("shadow"))) {
            const QJsonObject s = o.value(QLatin1String("shadow")).toObject();
            l.hasShadow = true;
            if (s.contains(QLatin1String("color")))
                l.shadowColor = parseColorValue(s.value(QLatin1String("color")), where);
            l.shadowX = anim(s.value(QLatin1String("x")), where, 0.01, depth);
            l.shadowY = anim(s.value(QLatin1String("y")), where, -0.01, depth);
        }
        return l;
    }

    // Folder in which imageSource looks up the pictures named by "file".
    QString m_base;
};

} // namespace

// why collects the reason from whichever step fails, reading or parsing, so a single warning and a
// single error text cover both. error may be null and is left alone on success.
std::shared_ptr<const QCComposition> QCComposition::compositionWithFile(const QString& path, QString* error)
{
    QString why;
    if (const std::optional<QByteArray> bytes = FileManager::contentsOfRegularFile(path, kMaxFileSize, &why)) {
        // The absolute folder of the file becomes the base, so its pictures are found beside it
        // whatever the working directory is.
        if (auto c = load(*bytes, QFileInfo(path).absolutePath(), path, &why))
            return c;
    }
    qCWarning(lcComposer, "Composition %s cannot be loaded: %s", qUtf8Printable(path), qUtf8Printable(why));
    if (error)
        *error = why;
    return nullptr;
}

// Has no path to store and writes nothing to the log; the reason for a failure is only in error.
std::shared_ptr<const QCComposition> QCComposition::compositionWithData(const QByteArray& data,
                                                                        const QString& baseFolder, QString* error)
{
    return load(data, baseFolder, QString(), error);
}

std::shared_ptr<const QCComposition> QCComposition::load(const QByteArray& data, const QString& baseFolder,
                                                         const QString& path, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument json = QJsonDocument::fromJson(data, &pe);
    // Covers the JSON check and the whole parse, so both report in the same way. Other exceptions,
    // such as running out of memory, pass through to the caller.
    try {
        if (json.isNull())
            fail(QStringLiteral("not valid JSON: %1 at offset %2").arg(pe.errorString()).arg(pe.offset));
        if (!json.isObject())
            fail(QStringLiteral("the top level is not an object"));
        Parser parser(baseFolder);
        std::shared_ptr<QCComposition> c(new QCComposition);
        // Assigned only once parse has returned, so a half-read document cannot reach a caller.
        c->m_doc = parser.parse(json.object());
        c->m_path = path;
        return c;
    } catch (const ParseError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return nullptr;
    }
}

// Sorted by name, as parseInputs stores them.
QStringList QCComposition::inputKeys() const
{
    QStringList keys;
    for (const auto& in : m_doc.inputs)
        keys << in.name;
    return keys;
}

QStringList QCComposition::outputKeys() const
{
    QStringList keys;
    for (const auto& out : m_doc.outputs)
        keys << out.name;
    return keys;
}

// Compares names exactly, case included, and returns null for an unknown one. The pointer refers
// into this composition and must not outlive it.
const InputPort* QCComposition::inputPort(const QString& key) const
{
    for (const auto& in : m_doc.inputs)
        if (in.name == key)
            return &in;
    return nullptr;
}

QVariant QCComposition::defaultValueForInputKey(const QString& key) const
{
    const InputPort* p = inputPort(key);
    // An invalid QVariant means there is no such port. An image port without a picture is
    // different: its value is valid and holds a null image.
    return p ? p->defaultValue : QVariant();
}
