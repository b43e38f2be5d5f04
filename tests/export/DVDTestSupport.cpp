#include "DVDTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

namespace dvdtest {

namespace {
int bcd(uint8_t v) { return (v >> 4) * 10 + (v & 0x0f); }

double seconds(const dvd_time_t& t)
{
    const double fps = (t.frame_u >> 6) == 1 ? 25.0 : 30000.0 / 1001.0;
    return bcd(t.hour) * 3600 + bcd(t.minute) * 60 + bcd(t.second) + bcd(t.frame_u & 0x3f) / fps;
}
} // namespace

DiscInfo readDisc(const QString& path)
{
    DiscInfo info;
    dvd_reader_t* dvd = DVDOpen(path.toLocal8Bit().constData());
    if (!dvd)
        return info;
    info.opened = true;
    char volid[33] = {};
    unsigned char setid[128] = {};
    // The ISO 9660 volume name holds all 32 characters; the UDF one may be shorter.
    if (DVDISOVolumeInfo(dvd, volid, sizeof volid, setid, sizeof setid) == 0 && volid[0])
        info.volumeName = QString::fromLatin1(volid).trimmed();
    else if (DVDUDFVolumeInfo(dvd, volid, sizeof volid, setid, sizeof setid) == 0)
        info.volumeName = QString::fromLatin1(volid);
    if (ifo_handle_t* vmg = ifoOpen(dvd, 0)) {
        if (vmg->tt_srpt)
            info.titles = vmg->tt_srpt->nr_of_srpts;
        ifoClose(vmg);
    }
    if (ifo_handle_t* vts = ifoOpen(dvd, 1)) {
        if (vts->vts_pgcit && vts->vts_pgcit->nr_of_pgci_srp > 0)
            info.firstTitleSeconds = seconds(vts->vts_pgcit->pgci_srp[0].pgc->playback_time);
        if (vts->vtsi_mat)
            info.aspect = vts->vtsi_mat->vts_video_attr.display_aspect_ratio;
        if (vts->pgci_ut && vts->pgci_ut->nr_of_lus > 0 && vts->pgci_ut->lu[0].pgcit)
            info.hasMenu = vts->pgci_ut->lu[0].pgcit->nr_of_pgci_srp > 0;
        ifoClose(vts);
    }
    DVDClose(dvd);
    return info;
}

StreamInfo probeStreams(const QString& path)
{
    StreamInfo info;
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                             QStringLiteral("-of"), QStringLiteral("json"), path});
    if (!ffprobe.waitForFinished(30000))
        return info;
    const auto streams = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object().value("streams").toArray();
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
            info.sampleRate = s.value("sample_rate").toString().toInt();
            info.audioBitRate = s.value("bit_rate").toString().toInt();
        }
    }
    return info;
}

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

void FakeWork::start()
{
    if (canceled_.load())
        return;
    progress_.store(0.5);
    journal_->record(step_);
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
    BurnDVDWorkFactory factory;
    factory.encoder = [journal](std::vector<std::shared_ptr<VCConverterInput>>, const QString& path,
                                const CXFFMovieFileOutputFormat&) -> std::unique_ptr<BurnDVDWork> {
        const QString name = QFileInfo(path).fileName();
        const QString step = name.startsWith(QLatin1String("title")) ? QStringLiteral("title")
                             : name.startsWith(QLatin1String("menu-music")) ? QStringLiteral("music")
                                                                            : QStringLiteral("menuvideo");
        return std::make_unique<FakeWork>(journal, step, path);
    };
    factory.menu = [journal](std::shared_ptr<DVDMenu>, const QString& path, const QString&,
                             const QString&) -> std::unique_ptr<BurnDVDWork> {
        return std::make_unique<FakeWork>(journal, QStringLiteral("menu"), path);
    };
    factory.fileSystem = [journal](std::shared_ptr<Halvern>, const QString& work) -> std::unique_ptr<BurnDVDWork> {
        return std::make_unique<FakeWork>(journal, QStringLiteral("fs"), work + QStringLiteral("/dvd.dvdmedia"), true);
    };
    factory.image = [journal](const QString&, const QString& work) -> std::unique_ptr<BurnDVDWork> {
        return std::make_unique<FakeWork>(journal, QStringLiteral("image"), work + QStringLiteral("/dvd.iso"));
    };
    return factory;
}

} // namespace dvdtest
