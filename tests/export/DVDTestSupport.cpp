#include "DVDTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace dvdtest {

// Describes the first video and the first audio stream; later ones are passed over, as the codec
// name is already filled. When ffprobe fails there are no streams to read, and the info comes back
// with its initial values.
StreamInfo probeStreams(const QString& path)
{
    StreamInfo info;
    const QByteArray json = testsupport::runProgram(testmedia::ffprobeProgram(),
                                                    {QStringLiteral("-v"), QStringLiteral("error"),
                                                     QStringLiteral("-show_streams"), QStringLiteral("-of"),
                                                     QStringLiteral("json"), path},
                                                    30000)
                                .out;
    const auto streams = QJsonDocument::fromJson(json).object().value("streams").toArray();
    for (const auto& value : streams) {
        const QJsonObject s = value.toObject();
        if (s.value("codec_type").toString() == QLatin1String("video") && info.videoCodec.isEmpty()) {
            info.videoCodec = s.value("codec_name").toString();
            info.width = s.value("width").toInt();
            info.height = s.value("height").toInt();
            info.frameRate = s.value("r_frame_rate").toString();
            info.displayAspect = s.value("display_aspect_ratio").toString();
        } else if (s.value("codec_type").toString() == QLatin1String("audio") && info.audioCodec.isEmpty()) {
            info.audioCodec = s.value("codec_name").toString();
            // ffprobe writes the sample rate and bit rate as JSON strings, unlike width and
            // height. Calling toInt() directly on such a value would give 0.
            info.sampleRate = s.value("sample_rate").toString().toInt();
            info.audioBitRate = s.value("bit_rate").toString().toInt();
        }
    }
    return info;
}

// The sort makes the list comparable, as the iterator promises no order. A folder that does not
// exist gives an empty list just as an empty one does.
QStringList treeOf(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext())
        names << base.relativeFilePath(it.next());
    names.sort();
    return names;
}

void FakeJournal::record(const QString& step)
{
    // The hook is copied under the lock but run after it is released. It may wait for another
    // thread or call steps(), which takes the same lock.
    std::function<void()> run;
    {
        std::lock_guard guard(lock);
        started << step;
        if (step == hookStep)
            run = hook;
    }
    if (run)
        run();
}

QStringList FakeJournal::steps()
{
    std::lock_guard guard(lock);
    return started;
}

FakeWork::FakeWork(std::shared_ptr<FakeJournal> journal, QString step, QString output, bool folder)
    : journal_(std::move(journal)), step_(std::move(step)), output_(std::move(output)), folder_(folder)
{
}

// Notes the step, then ends in one of four ways: cancelled, empty, failed or written. An empty
// step leaves no file but does not report failure either, and it wins if the same step is also set
// to fail. Only a written step brings progress to 1.0.
void FakeWork::start()
{
    if (canceled_.load())
        return;
    progress_.store(0.5);
    journal_->record(step_);
    // Checked again because the hook run by record() may have cancelled this work; it must then
    // leave no output.
    if (canceled_.load())
        return;
    bool fail, empty;
    {
        std::lock_guard guard(journal_->lock);
        fail = journal_->failStep == step_;
        empty = journal_->emptyStep == step_;
    }
    if (empty)
        return;
    if (fail) {
        failed_.store(true);
        return;
    }
    if (folder_) {
        // mkpath also makes the output folder itself on the way to VIDEO_TS.
        QDir().mkpath(output_ + QStringLiteral("/VIDEO_TS"));
        QFile f(output_ + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO"));
        if (f.open(QIODevice::WriteOnly))
            f.write("IFO");
    } else {
        QFile f(output_);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(4096, 'x'));
    }
    progress_.store(1.0);
}

BurnDVDWorkFactory fakeFactory(const std::shared_ptr<FakeJournal>& journal)
{
    // Each function holds the journal by shared pointer and passes it on to its works, so it lives
    // as long as any of them.
    BurnDVDWorkFactory factory;
    factory.encoder = [journal](std::vector<std::shared_ptr<VCConverterInput>>, const QString& path,
                                const CXFFMovieFileOutputFormat&) -> std::unique_ptr<BurnDVDWork> {
        const QString name = QFileInfo(path).fileName();
        // The workflow uses one encoder for three jobs, told apart here by file name: "title" and
        // "menu-music" prefixes give "title" and "music", and any other name counts as the menu's
        // video.
        const QString step = name.startsWith(QLatin1String("title"))        ? QStringLiteral("title")
                             : name.startsWith(QLatin1String("menu-music")) ? QStringLiteral("music")
                                                                            : QStringLiteral("menuvideo");
        return std::make_unique<FakeWork>(journal, step, path);
    };
    factory.menu = [journal](std::shared_ptr<DVDMenu>, const QString& path, const QString&,
                             const QString&) -> std::unique_ptr<BurnDVDWork> {
        return std::make_unique<FakeWork>(journal, QStringLiteral("menu"), path);
    };
    factory.fileSystem = [journal](std::shared_ptr<Halvern>, const QString& work) -> std::unique_ptr<BurnDVDWork> {
        // The final true makes this the one fake that writes a folder with a VIDEO_TS inside
        // instead of a single file.
        return std::make_unique<FakeWork>(journal, QStringLiteral("fs"), work + QStringLiteral("/dvd.dvdmedia"), true);
    };
    factory.image = [journal](const QString&, const QString& work) -> std::unique_ptr<BurnDVDWork> {
        return std::make_unique<FakeWork>(journal, QStringLiteral("image"), work + QStringLiteral("/dvd.iso"));
    };
    return factory;
}

} // namespace dvdtest
