/*
 * Builds the files, pictures and fake clips that the model tests run on. FakeClipFactory replaces
 * the current clip factory, so opening an existing path through it gives a FakeClip, which makes
 * its frames from the shared FakeClipScript and logs there the times asked for. The script's mutex
 * guards that log, as frames may be requested from more than one thread.
 */
#include "ModelTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <cmath>

namespace modeltest {

QImage solidImage(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QString writePicture(const QString& path, const QImage& image)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Without a suffix QImage has nothing to choose a format by, so PNG is named.
    const QByteArray format = QFileInfo(path).suffix().isEmpty() ? QByteArray("PNG") : QByteArray();
    if (!image.save(path, format.isEmpty() ? nullptr : format.constData()))
        return {};
    return path;
}

QString writePicture(const QString& path, int width, int height, const QColor& color)
{
    return writePicture(path, solidImage(width, height, color));
}

QString writeClipFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("clip");
    return path;
}

QImage render(const CIImage& picture)
{
    static const CIContext context;
    return context.createQImage(picture);
}

CIImage FakeClip::frame(float seconds, std::vector<float>& log)
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    // Logged before the check, so refused times appear in the log too.
    log.push_back(seconds);
    for (float missing : m_script->missingTimes)
        if (std::abs(missing - seconds) < 1e-4f)
            return {};
    return CIImage::imageWithQImage(solidImage(m_script->width, m_script->height, m_script->color));
}

CIImage FakeClip::sourceImageAtTime(float seconds)
{
    return frame(seconds, m_script->sourceTimes);
}

CIImage FakeClip::previewImageAtTime(float seconds)
{
    return frame(seconds, m_script->previewTimes);
}

FakeClipFactory::FakeClipFactory(std::shared_ptr<FakeClipScript> script)
{
    // The lambda shares ownership of the counter and the script instead of holding this, so a copy
    // of it stays valid after the object is gone.
    auto opened = m_opened;
    m_previous = ClipStillSource::setFactory([script, opened](const QString& path) -> std::unique_ptr<ClipStillSource> {
        if (!QFileInfo::exists(path))
            return nullptr;
        ++*opened;
        return std::make_unique<FakeClip>(script);
    });
}

FakeClipFactory::~FakeClipFactory()
{
    ClipStillSource::setFactory(m_previous);
}

void ForeignRecord::encodeWithCoder(KeyedArchiver& coder)
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        coder.encodeValue(it.key(), it.value());
}

} // namespace modeltest
