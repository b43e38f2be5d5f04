#pragma once
// A named filter with keyed inputs: "CIColorControls" (inputImage, inputSaturation 1, inputBrightness 0,
// inputContrast 1), "CISharpenLuminance" (inputImage, inputSharpness 0.4), "CISourceOverCompositing" and
// "CISourceInCompositing" (inputImage, inputBackgroundImage). Its inputs are guarded by a lock, so one
// filter may be used from several threads without a data race; a caller that needs a set of inputs and
// the output to belong together must still not interleave its calls with another thread's (or use a
// filter per call, or the stateless apply()).
#include "picture/CIImage.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <mutex>

class CIFilter {
public:
    // The filter of that name with its defaults set, or nullptr for an unknown name.
    static std::unique_ptr<CIFilter> filterWithName(const QString& name);

    // Output of a named filter for the given inputs (missing ones take their defaults); the null
    // picture for an unknown name or a missing input image.
    static CIImage apply(const QString& name, const QVariantMap& inputs);

    CIFilter(const CIFilter&) = delete;
    CIFilter& operator=(const CIFilter&) = delete;

    QString name() const { return m_name; }
    QStringList inputKeys() const;
    void setDefaults();

    // Numbers as double (or anything QVariant converts to double), pictures as QVariant::fromValue(CIImage).
    // Unknown keys are ignored.
    void setValue(const QVariant& value, const QString& key);
    void setValue(double value, const QString& key) { setValue(QVariant(value), key); }
    void setValue(const CIImage& image, const QString& key) { setValue(QVariant::fromValue(image), key); }
    // The input's value, or an invalid QVariant for an unknown key.
    QVariant valueForKey(const QString& key) const;

    // The filtered picture (lazy: nothing is computed here).
    CIImage outputImage() const;

private:
    explicit CIFilter(QString name);

    QString m_name;
    mutable std::mutex m_mutex;
    QVariantMap m_inputs;
};
