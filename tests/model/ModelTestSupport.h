#pragma once
// Shared helpers of the model tests: log capture, generated picture files, a scripted clip
// reader and archive round trips.
#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "model/items/ClipStillSource.h"
#include "model/items/ModelArchiveClasses.h"
#include "picture/CIContext.h"
#include "picture/CIImage.h"
#include "support/LogCapture.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace modeltest {

// Collects the model's log lines while it lives.
// The model's own log lines (category "studio.model") while it lives; contains() asks for a whole line.
class LogCapture : public testsupport::LogCapture {
public:
    LogCapture() : testsupport::LogCapture("studio.model") {}
    bool contains(const QString& text) const { return lines().contains(text); }
};

// A picture file of one colour (or the given image) written in the format of the suffix.
QString writePicture(const QString& path, int width, int height, const QColor& color = Qt::green);
QString writePicture(const QString& path, const QImage& image);

// A file for the fake clip reader to open (its content does not matter).
QString writeClipFile(const QString& path);

// A bitmap of one colour.
QImage solidImage(int width, int height, const QColor& color);

// The picture drawn over its whole extent.
QImage render(const CIImage& picture);

// A clip of a given length whose frames are solid pictures of a given size; it records the
// times asked for and can refuse some of them.
struct FakeClipScript {
    double length = 10;
    int width = 320;
    int height = 240;
    QColor color = Qt::blue;
    // Times (seconds) at which no frame comes.
    std::vector<float> missingTimes;
    std::mutex mutex;
    std::vector<float> previewTimes;
    std::vector<float> sourceTimes;
};

class FakeClip : public ClipStillSource {
public:
    explicit FakeClip(std::shared_ptr<FakeClipScript> script) : m_script(std::move(script)) {}
    double videoLength() override { return m_script->length; }
    CIImage sourceImageAtTime(float seconds) override;
    CIImage previewImageAtTime(float seconds) override;

private:
    CIImage frame(float seconds, std::vector<float>& log);
    std::shared_ptr<FakeClipScript> m_script;
};

// Installs a factory that opens every existing path as a FakeClip of the script (scripts
// registered for a path win); restores the previous factory when it goes.
class FakeClipFactory {
public:
    explicit FakeClipFactory(std::shared_ptr<FakeClipScript> script);
    ~FakeClipFactory();
    FakeClipFactory(const FakeClipFactory&) = delete;
    FakeClipFactory& operator=(const FakeClipFactory&) = delete;
    int opened() const { return m_opened->load(); }

private:
    ClipStillSource::Factory m_previous;
    std::shared_ptr<std::atomic<int>> m_opened = std::make_shared<std::atomic<int>>(0);
};

// A record written with exactly the given keys under a chosen class name, to stand for an
// archive of another version of the program.
class ForeignRecord : public Archivable {
public:
    ForeignRecord(QString className, QVariantMap fields)
        : m_className(std::move(className)), m_fields(std::move(fields))
    {
    }
    QString archiveClassName() const override { return m_className; }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    QString m_className;
    QVariantMap m_fields;
};

// Archives the record and reads it back as a T (null on failure, with the message in error).
template <class T>
std::shared_ptr<T> roundTrip(const ArchivablePtr& record, QString* error = nullptr)
{
    registerModelArchiveClasses();
    QString message;
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(record, &message);
    if (data.isEmpty()) {
        if (error)
            *error = message;
        return nullptr;
    }
    auto decoded = KeyedUnarchiver::unarchiveRootObject<T>(data, &message);
    if (error)
        *error = message;
    return decoded;
}

template <class T>
std::shared_ptr<T> decodeForeign(const QString& className, const QVariantMap& fields, QString* error = nullptr)
{
    return roundTrip<T>(std::make_shared<ForeignRecord>(className, fields), error);
}

} // namespace modeltest
