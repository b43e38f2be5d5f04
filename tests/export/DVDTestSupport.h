#pragma once
// Fixtures of the DVD authoring tests: DVD-format media made with ffmpeg, fake work objects
// for the workflow, and readers of what the tools wrote.
#include "export/BurnDVDWorkflow.h"
#include "support/DVDDisc.h"
#include "support/TestMedia.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace dvdtest {

using testmedia::makeDvdVideo;

using testmedia::DiscInfo;
using testmedia::readDisc;

// The streams of a media file as ffprobe reports them.
struct StreamInfo {
    QString videoCodec;
    int width = 0, height = 0;
    QString frameRate;     // "30000/1001"
    QString displayAspect; // "4:3"
    QString audioCodec;
    int sampleRate = 0;
    int audioBitRate = 0;
};
StreamInfo probeStreams(const QString& path);

// Names of the entries below a folder, relative, sorted ("VIDEO_TS/VIDEO_TS.IFO").
QStringList treeOf(const QString& folder);

// A shared journal of the fake works: the steps started, in order.
struct FakeJournal {
    std::mutex lock;
    QStringList started;
    // The step that fails, and the step during which the test's hook runs (e.g. a cancel).
    QString failStep;
    QString hookStep;
    // The step that "succeeds" without writing anything.
    QString emptyStep;
    std::function<void()> hook;
    void record(const QString& step);
    QStringList steps();
};

// A work that writes its output file (or folder), reports progress 0.5 while running, and
// fails or runs the journal's hook when it is the step named there. A cancel before start
// makes it do nothing.
class FakeWork : public BurnDVDWork {
public:
    FakeWork(std::shared_ptr<FakeJournal> journal, QString step, QString output, bool folder = false);
    void start() override;
    double progress() const override { return progress_.load(); }
    void cancel() override { canceled_.store(true); }
    bool failed() const override { return failed_.load(); }
    QString errorString() const override { return failed_ ? QStringLiteral("fake failure") : QString(); }
    void setProgress(double p) { progress_.store(p); }

private:
    std::shared_ptr<FakeJournal> journal_;
    QString step_;
    QString output_;
    bool folder_;
    std::atomic<double> progress_{0};
    std::atomic<bool> canceled_{false};
    std::atomic<bool> failed_{false};
};

// Fakes for every work of a plan; steps "title", "music", "menuvideo", "menu", "fs", "image".
BurnDVDWorkFactory fakeFactory(const std::shared_ptr<FakeJournal>& journal);

} // namespace dvdtest
