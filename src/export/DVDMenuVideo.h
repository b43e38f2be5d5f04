#pragma once
// A DVD motion menu as an input of the encoder. It is its own decoder: its pictures are the
// menu's, drawn straight into a free context of the encoder's pool, one after another in the
// order asked, on a drawing thread of the menu's own so that drawing overlaps encoding; its
// sound is the menu's looped music, encoded beforehand into a file. Position changes go on to
// the titles whose thumbnails the menu shows playing, once every frame asked before is drawn.
#include "corvix/CXMovieDecoder.h"
#include "export/VCConverterInput.h"
#include "model/OperationThreadQueue.h"

#include <memory>
#include <vector>

class CXFFMovie;
class DVDMenu;
class HalvernTitle;
class VCMovie;

class DVDMenuVideo : public VCConverterInput, public CXMovieDecoder {
public:
    explicit DVDMenuVideo(std::shared_ptr<DVDMenu> menu = nullptr);
    ~DVDMenuVideo() override;
    DVDMenuVideo(const DVDMenuVideo&) = delete;
    DVDMenuVideo& operator=(const DVDMenuVideo&) = delete;

    const std::shared_ptr<DVDMenu>& menu() const { return menu_; }
    void setMenu(std::shared_ptr<DVDMenu> menu) { menu_ = std::move(menu); }
    // The looped music, or none for a silent menu.
    const std::shared_ptr<VCMovie>& audioMovie() const { return audioMovie_; }
    void setAudioMovie(std::shared_ptr<VCMovie> movie) { audioMovie_ = std::move(movie); }
    CXFFMovie* audio() const;

    // VCConverterInput.
    CXMovieDecoder* movie() override { return this; }
    int64_t trimStart() const override { return 0; }
    // The menu's duration in ticks, truncated.
    int64_t trimDuration() const override;
    int64_t trimStop() const { return trimStart() + trimDuration(); }
    bool hasAudio() const override { return true; }
    bool hasVideo() const override { return true; }

    // CXMovieDecoder.
    void configOutputFormat(const CXFFAudioFormat& format) override;
    void setDisableVideo(bool disable) override;
    void setExportMovie(bool exportMovie) override;
    int64_t currentTime() const override;
    void setCurrentTime(int64_t ticks) override;
    void flushOperation() override;
    // One hour: pictures never wait for a decoder.
    int64_t currentVideoMediaMaxTime() const override;
    // Queues the drawing of the menu at the time into one frame buffer of the provider.
    void decodeImageAtTime(int64_t ticks, CXFFMovieProvider* provider, bool waitUntilDone) override;
    // False without music.
    bool readSample(uint8_t* buffer, int frames) override;

    // The distinct titles the menu's items lead to.
    std::vector<std::shared_ptr<HalvernTitle>> titles() const;

private:
    std::shared_ptr<DVDMenu> menu_;
    std::shared_ptr<VCMovie> audioMovie_;
    // The titles' playback position is used and changed only with this queue idle or on it.
    mutable OperationThreadQueue drawQueue_;
};
