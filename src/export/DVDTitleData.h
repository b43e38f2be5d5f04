#pragma once
// A DVD title: a named list of media records. It lists its wrappers for encoding, names an
// already encoded title file to link instead, and draws its menu thumbnail at any time,
// playing its media in a loop.
#include "export/MediaData.h"
#include "halvern/HalvernTitle.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class CIContext;
class VCMovie;

class DVDTitleData : public HalvernTitle {
public:
    static constexpr int64_t kStillTime = std::numeric_limits<int64_t>::max();

    DVDTitleData();
    ~DVDTitleData() override;
    DVDTitleData(const DVDTitleData&) = delete;
    DVDTitleData& operator=(const DVDTitleData&) = delete;

    QString name() const override { return name_; }
    void setName(const QString& name) { name_ = name; }
    QString outputTitleFile() const override { return outputTitleFile_; }
    void setOutputTitleFile(const QString& path) { outputTitleFile_ = path; }

    // Adds a record and makes this title its holder.
    void addMedia(const std::shared_ptr<MediaData>& media);
    const std::vector<std::shared_ptr<MediaData>>& mediaArray() const { return mediaArray_; }

    bool useStaticImage() const { return useStaticImage_; }
    void setUseStaticImage(bool on) { useStaticImage_ = on; }
    bool useFrame() const { return useFrame_; }
    void setUseFrame(bool on) { useFrame_ = on; }
    const QImage& menuStaticImage() const { return menuStaticImage_; }
    void setMenuStaticImage(const QImage& image) { menuStaticImage_ = image; }
    bool isExpand() const { return isExpand_; }

    // The wrappers of the records that hold one, in order.
    std::vector<std::shared_ptr<VCMovie>> vcmovies() const;
    // The still picture when one is to be used, else a null image.
    QImage validStaticImage() const;
    bool useVideoFrame() const { return validStaticImage().isNull() || useFrame_; }

    // Draws the thumbnail for time t (ticks) over the whole context.
    void fillImageAtTime(int64_t t, QImage& context) override;
    // Forgets the last frame so that the next one seeks.
    void setCurrentTime(int64_t t) override;
    void setExportMovie(bool exportMovie) override;
    void flushOperation() override;
    void setVideoSize(const Size& size) override;

    const std::shared_ptr<VCMovie>& lastPlayMovie() const { return lastPlayMovie_; }
    int64_t lastPlayTime() const { return lastPlayTime_; }

private:
    void drawStill(const QImage& picture, QImage& context) const;

    bool useStaticImage_ = false;
    bool useFrame_ = false;
    QImage menuStaticImage_;
    QString outputTitleFile_;
    bool isExpand_ = true;
    std::shared_ptr<VCMovie> lastPlayMovie_;
    int64_t lastPlayTime_ = kStillTime;
    QString name_;
    std::vector<std::shared_ptr<MediaData>> mediaArray_;
    std::unique_ptr<CIContext> drawer_;
};
