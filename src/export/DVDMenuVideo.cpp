/*
 * Presents a menu to the encoder as if it were a movie, along two separate paths. Picture requests
 * are queued and drawn later on drawQueue_, while sound is read directly from the music movie on
 * the caller's thread. Since the drawings use the titles' playback state, the calls that change
 * that state first wait for the queue to empty.
 */
#include "export/DVDMenuVideo.h"

#include "corvix/CXFFMovie.h"
#include "halvern/DVDMenu.h"
#include "model/VCMovie.h"

#include <algorithm>

DVDMenuVideo::DVDMenuVideo(std::shared_ptr<DVDMenu> menu) : menu_(std::move(menu))
{
}

DVDMenuVideo::~DVDMenuVideo()
{
    // Queued drawings hold the encoder's provider as a bare pointer, so they are finished before
    // this object goes.
    drawQueue_.waitUntilAllOperationsAreFinished();
}

CXFFMovie* DVDMenuVideo::audio() const
{
    return audioMovie_ ? audioMovie_->movie() : nullptr;
}

int64_t DVDMenuVideo::trimDuration() const
{
    if (!menu_)
        return 0;
    return static_cast<int64_t>(menu_->duration() * static_cast<double>(cx_default_time_base()));
}

// Two items leading to the same title give one entry, in order of first appearance, so
// setExportMovie and flushOperation reach it once. Items without a jump are skipped.
std::vector<std::shared_ptr<HalvernTitle>> DVDMenuVideo::titles() const
{
    std::vector<std::shared_ptr<HalvernTitle>> result;
    if (!menu_)
        return result;
    for (const auto& item : menu_->titleItems()) {
        if (item.jump && std::find(result.begin(), result.end(), item.jump) == result.end())
            result.push_back(item.jump);
    }
    return result;
}

void DVDMenuVideo::configOutputFormat(const CXFFAudioFormat& format)
{
    if (auto* a = audio())
        a->configOutputFormat(format);
}

void DVDMenuVideo::setDisableVideo(bool)
{
    // The music file's own pictures are never wanted; the menu draws the frames.
    if (auto* a = audio())
        a->setDisableVideo(true);
}

void DVDMenuVideo::setExportMovie(bool exportMovie)
{
    drawQueue_.waitUntilAllOperationsAreFinished();
    if (auto* a = audio())
        a->setExportMovie(exportMovie);
    for (const auto& title : titles())
        title->setExportMovie(exportMovie);
}

// This is the music's position, not that of the pictures; a silent menu stays at 0.
int64_t DVDMenuVideo::currentTime() const
{
    auto* a = audio();
    return a ? a->currentTime() : 0;
}

void DVDMenuVideo::setCurrentTime(int64_t ticks)
{
    // Without this wait, a frame asked for before the jump could be drawn with its titles already
    // moved.
    drawQueue_.waitUntilAllOperationsAreFinished();
    if (auto* a = audio())
        a->setCurrentTime(ticks);
    if (!menu_)
        return;
    for (const auto& item : menu_->titleItems()) {
        if (item.jump)
            item.jump->setCurrentTime(ticks);
    }
}

void DVDMenuVideo::flushOperation()
{
    drawQueue_.waitUntilAllOperationsAreFinished();
    if (auto* a = audio())
        a->flushOperation();
    for (const auto& title : titles())
        title->flushOperation();
}

int64_t DVDMenuVideo::currentVideoMediaMaxTime() const
{
    return cx_default_time_base() * 3600;
}

// Does not wait for the drawing, whatever the last argument says, so provider must stay alive
// until the queue has run it.
void DVDMenuVideo::decodeImageAtTime(int64_t ticks, CXFFMovieProvider* provider, bool)
{
    if (!provider)
        return;
    // The operation keeps the menu it was asked for, so a later setMenu does not change pictures
    // already queued.
    std::shared_ptr<DVDMenu> menu = menu_;
    drawQueue_.addOperation([menu, ticks, provider] {
        provider->fillImageBufferWithBlock([&menu, ticks](QImage& context) {
            if (menu)
                menu->drawImageAtTime(ticks, context);
        });
    });
}

bool DVDMenuVideo::readSample(uint8_t* buffer, int frames)
{
    auto* a = audio();
    return a ? a->readSample(buffer, frames) : false;
}
