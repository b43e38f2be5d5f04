/*
 * Runs the real main window for tests and generates the media they import. launch resets the
 * globals and builds the controller that m_wnd owns; wnd, the imports and waitForImports
 * dereference it, so launch has to come first. The write functions put files into the media
 * folder, and importThroughPanel hands such paths to the window through a scripted open panel. The
 * waits keep the event loop running, because imports finish after the call that starts them.
 */
#include "MainWndTestSupport.h"

#include "app/ImportProgressWndController.h"
#include "appkit/OpenPanel.h"
#include "model/Globals.h"
#include "support/TestMedia.h"
#include "timeline/PhotoLineViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cmath>

namespace mainwndtest {

MainWndFixture::MainWndFixture()
{
    AppStartup::setGlobals();
    m_mediaFolder = m_folders.path(QStringLiteral("media"));
    QDir().mkpath(m_mediaFolder);
}

MainWndFixture::~MainWndFixture()
{
    // The window goes before the globals are reset, while the scoped folders, destroyed after this
    // body, still exist.
    m_wnd.reset();
    AppStartup::setGlobals();
}

MainWndController& MainWndFixture::launch()
{
    // The old window is gone before the new one is built, so a second launch acts as a restart on
    // the same data folder.
    m_wnd.reset();
    AppStartup::setGlobals();
    m_wnd = std::make_unique<MainWndController>();
    QWidget* window = m_wnd->window();
    window->resize(1350, 770);
    window->show();
    spin(50);
    return *m_wnd;
}

void MainWndFixture::close()
{
    if (!m_wnd)
        return;
    m_wnd->windowWillCloseRoad();
    m_wnd.reset();
}

QStringList MainWndFixture::projectFolders() const
{
    return QDir(projectInfoFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString MainWndFixture::writePhoto(const QString& name, int width, int height, const QColor& color) const
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setBrush(color.darker(160));
    p.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    p.end();
    const QString path = QDir(m_mediaFolder).filePath(name);
    image.save(path);
    return path;
}

QString MainWndFixture::writeClip(const QString& name, double seconds) const
{
    const QString path = QDir(m_mediaFolder).filePath(name);
    testmedia::runFfmpegCached({"-f", "lavfi", "-i",
                                QStringLiteral("testsrc=size=160x120:rate=25:duration=%1").arg(seconds), "-f", "lavfi",
                                "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-c:v", "libx264",
                                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
    return path;
}

QString MainWndFixture::writeTone(const QString& name, double seconds) const
{
    const QString path = QDir(m_mediaFolder).filePath(name);
    const int rate = 44100;
    std::vector<float> samples(size_t(seconds * rate));
    // 440 Hz at a fifth of full scale; 20 s makes 882000 samples, and both channels get the same
    // ones.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.2f * float(std::sin(2 * M_PI * 440 * double(i) / rate));
    testmedia::writeWav(path, rate, {samples, samples});
    return path;
}

bool MainWndFixture::waitForImports(int timeoutMs)
{
    return testsupport::waitFor(
        [this] {
            return m_wnd->photoLineViewController()->runningImports() == 0
                   && !m_wnd->importProgressWndController()->isStartProgress();
        },
        timeoutMs);
}

bool MainWndFixture::importThroughPanel(const QStringList& paths, int expectedEntries)
{
    FilePanelScript panels;
    panels.scriptPaths(paths);
    m_wnd->importPhotoAndVideo();
    PhotoLineViewController& track = *m_wnd->photoLineViewController();
    // expectedEntries is the track's total, not the number added: 3 files imported onto 12 need
    // 15.
    return testsupport::waitFor([&] { return int(track.model().aryTemplateItems().size()) == expectedEntries; }, 30000)
           && waitForImports();
}

QStringList MainWndFixture::writePhotos(int count) const
{
    QStringList paths;
    // Hue steps of 47 wrap at 360, so photo 8 gets 376 - 360 = 16. 47 and 360 share no factor, so
    // the first 360 photos have different hues.
    for (int i = 0; i < count; ++i)
        paths << writePhoto(QStringLiteral("p%1.png").arg(i), 160, 120, QColor::fromHsv((i * 47) % 360, 170, 210));
    return paths;
}

void MainWndFixture::spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace mainwndtest
