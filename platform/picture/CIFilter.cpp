/*
 * Turns a filter name and a map of keyed inputs into a picture by calling the matching CIImage
 * operation. A static table gives each name its numeric defaults and says whether it takes a
 * second picture; creation, key checks, resets and evaluation look names up there. A filter object
 * is a name plus a locked map: setters change the map, and outputImage hands a copy of it to the
 * stateless apply.
 */
#include "picture/CIFilter.h"

#include <utility>

namespace {

const QString kInputImage = QStringLiteral("inputImage");
const QString kBackground = QStringLiteral("inputBackgroundImage");

struct FilterSpec {
    const char* name;
    QVariantMap defaults; // numeric inputs
    bool hasBackground;
};

// The pointer leads into a function-local static table, so it stays valid after the call. Null
// means an unknown name; the match is exact, case included.
const FilterSpec* specFor(const QString& name)
{
    static const FilterSpec specs[] = {
        {"CIColorControls",
         {{QStringLiteral("inputSaturation"), 1.0},
          {QStringLiteral("inputBrightness"), 0.0},
          {QStringLiteral("inputContrast"), 1.0}},
         false},
        {"CISharpenLuminance", {{QStringLiteral("inputSharpness"), 0.4}}, false},
        {"CISourceOverCompositing", {}, true},
        {"CISourceInCompositing", {}, true},
    };
    for (const FilterSpec& s : specs) {
        if (name == QLatin1String(s.name))
            return &s;
    }
    return nullptr;
}

CIImage imageOf(const QVariantMap& inputs, const QString& key)
{
    const QVariant v = inputs.value(key);
    return v.canConvert<CIImage>() ? v.value<CIImage>() : CIImage();
}

double numberOf(const QVariantMap& inputs, const QVariantMap& defaults, const QString& key)
{
    bool ok = false;
    const double v = inputs.value(key).toDouble(&ok);
    return ok ? v : defaults.value(key).toDouble();
}

} // namespace

std::unique_ptr<CIFilter> CIFilter::filterWithName(const QString& name)
{
    if (!specFor(name))
        return nullptr;
    std::unique_ptr<CIFilter> filter(new CIFilter(name));
    return filter;
}

CIFilter::CIFilter(QString name) : m_name(std::move(name))
{
    m_inputs = specFor(m_name)->defaults;
}

CIImage CIFilter::apply(const QString& name, const QVariantMap& inputs)
{
    const FilterSpec* spec = specFor(name);
    if (!spec)
        return {};
    const CIImage input = imageOf(inputs, kInputImage);
    if (input.isNull())
        return {};
    const QString n = name;
    if (n == QLatin1String("CIColorControls")) {
        return input.imageByApplyingColorControls(numberOf(inputs, spec->defaults, QStringLiteral("inputSaturation")),
                                                  numberOf(inputs, spec->defaults, QStringLiteral("inputBrightness")),
                                                  numberOf(inputs, spec->defaults, QStringLiteral("inputContrast")));
    }
    if (n == QLatin1String("CISharpenLuminance"))
        return input.imageBySharpeningLuminance(numberOf(inputs, spec->defaults, QStringLiteral("inputSharpness")));
    const CIImage background = imageOf(inputs, kBackground);
    if (n == QLatin1String("CISourceOverCompositing"))
        return input.imageByCompositingOverImage(background);
    // Just CISourceInCompositing is left, since specFor rejected unknown names; a filter added to
    // the table without its own branch would land here.
    return input.imageByCompositingInImage(background);
}

QStringList CIFilter::inputKeys() const
{
    const FilterSpec* spec = specFor(m_name);
    QStringList keys{kInputImage};
    if (spec->hasBackground)
        keys << kBackground;
    keys << spec->defaults.keys();
    return keys;
}

void CIFilter::setDefaults()
{
    std::lock_guard lock(m_mutex);
    // The pictures are carried over; only the numbers go back to their defaults.
    const QVariant image = m_inputs.value(kInputImage);
    const QVariant background = m_inputs.value(kBackground);
    m_inputs = specFor(m_name)->defaults;
    if (image.isValid())
        m_inputs.insert(kInputImage, image);
    if (background.isValid())
        m_inputs.insert(kBackground, background);
}

void CIFilter::setValue(const QVariant& value, const QString& key)
{
    // inputKeys reads m_name, which stays fixed after construction, and not the map, so this check
    // can run before the lock is taken.
    if (!inputKeys().contains(key))
        return;
    std::lock_guard lock(m_mutex);
    // An invalid value resets the input: a picture is removed, a number returns to its default.
    if (value.isValid())
        m_inputs.insert(key, value);
    else if (key == kInputImage || key == kBackground)
        m_inputs.remove(key);
    else
        m_inputs.insert(key, specFor(m_name)->defaults.value(key));
}

QVariant CIFilter::valueForKey(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_inputs.value(key);
}

CIImage CIFilter::outputImage() const
{
    QVariantMap inputs;
    {
        std::lock_guard lock(m_mutex);
        // The picture is built from this copy after the lock is released, so other threads can set
        // inputs meanwhile without altering this result.
        inputs = m_inputs;
    }
    return apply(m_name, inputs);
}
