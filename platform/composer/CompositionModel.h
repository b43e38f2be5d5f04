#pragma once
// The parsed, immutable form of a composition file. Renderers only read it, so one
// composition may be shared by renderers on different threads.
#include <QColor>
#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace composer {

enum class Ease { Linear, In, Out, InOut, Hold };

struct Frame;

// A number: a constant, an input port (a dotted path reaches into a dictionary), or a
// key-framed curve over a key (an input or a replicator variable).
struct Anim {
    enum class Kind { Constant, Input, Key };
    Kind kind = Kind::Constant;
    double constant = 0;
    QString name;
    std::shared_ptr<const Anim> rampFrom, rampTo; // key -> (key - from) / (to - from), clamped
    double div = 0, mod = 0;                      // floor(key / div), then key modulo mod
    std::vector<Frame> frames;
    Ease ease = Ease::Linear;
    double scale = 1, offset = 0;
    bool invert = false;
    bool hasMin = false, hasMax = false;
    double min = 0, max = 0;

    static Anim constantOf(double v);
};

struct Frame {
    double at = 0;
    Anim value;
    Ease ease = Ease::Linear;
};

// Defined once Frame is complete: an Anim holds a list of them.
inline Anim Anim::constantOf(double v)
{
    Anim a;
    a.constant = v;
    return a;
}

struct ColorSpec {
    QString input; // empty: the constant
    QColor constant = Qt::black;
};

struct StringSpec {
    QString input;
    QString constant;
};

struct ImageSource {
    enum class Kind { None, Input, File, Item };
    Kind kind = Kind::None;
    QString name;
    QImage file; // loaded with the composition
};

struct Clip {
    enum class Shape { Rect, Ellipse, Circle, Polygon };
    Shape shape = Shape::Rect;
    Anim x, y, w, h; // rect and ellipse, fractions of the output
    Anim cx, cy, r;  // circle; r is a fraction of half the output's diagonal
    std::vector<std::pair<Anim, Anim>> points;
    bool invert = false;
};

struct GradientStop {
    double at = 0;
    QColor color;
};

struct Layer {
    enum class Type { Group, Image, Solid, Gradient, Text, Mask, Replicator };
    enum class Fit { Stretch, Fit, Fill };
    enum class Placement { Frame, Editor };

    Type type = Type::Group;
    QString id;

    Anim x = Anim::constantOf(0), y = Anim::constantOf(0), w = Anim::constantOf(1), h = Anim::constantOf(1);
    Anim anchorX = Anim::constantOf(0.5), anchorY = Anim::constantOf(0.5);
    Anim translateX, translateY, rotation;
    Anim scale = Anim::constantOf(1), scaleX = Anim::constantOf(1), scaleY = Anim::constantOf(1);
    Anim opacity = Anim::constantOf(1);
    Anim visible = Anim::constantOf(1);
    std::vector<Clip> clips;

    // image
    ImageSource source;
    Fit fit = Fit::Stretch;
    Anim cropL, cropB, cropR, cropT;
    Anim focusX, focusY, zoom = Anim::constantOf(1);
    bool hasBorder = false;
    QColor borderColor = Qt::white;
    Anim borderWidth; // fraction of the output's height
    bool hasShadow = false;
    QColor shadowColor = QColor(0, 0, 0, 128);
    Anim shadowX, shadowY; // fractions of the output's height, y up

    // solid, text
    ColorSpec color;

    // gradient
    bool radial = false;
    Anim fromX, fromY, toX, toY, radius; // fractions of the layer's frame
    std::vector<GradientStop> stops;

    // text
    StringSpec text, font;
    Anim fontSize = Anim::constantOf(36);
    bool bold = false, italic = false;
    Placement placement = Placement::Frame;
    Anim textX = Anim::constantOf(0.5), textY = Anim::constantOf(0.5);
    bool hasOutline = false;
    QColor outlineColor = Qt::black;
    Anim outlineWidth; // fraction of the font size

    // group, mask, replicator
    std::vector<Layer> layers;
    std::vector<Layer> maskLayers;

    // replicator
    QString array;
    double period = 1, startOffset = 0, visibleFrom = 0, visibleTo = 1;
    bool reverse = false;
};

struct OutputPort {
    enum class Kind { VisibleIndexes, Number };
    QString name;
    Kind kind = Kind::VisibleIndexes;
    QString countInput = QStringLiteral("Count");
    QString timeInput = QStringLiteral("Time");
    double period = 1, startOffset = 0, visibleFrom = 0, visibleTo = 1;
    Anim value;
};

struct InputPort {
    enum class Type { Number, Boolean, String, Color, Image, Dictionary, Array };
    QString name;
    Type type = Type::Number;
    QVariant defaultValue;
};

struct Document {
    QString name;
    std::vector<InputPort> inputs;
    std::vector<OutputPort> outputs;
    QColor background = Qt::transparent;
    std::vector<Layer> layers;
    // The background or the first layer covers every pixel with an opaque colour, so the
    // frame needs no clearing before a render.
    bool opaqueBase = false;
};

} // namespace composer
