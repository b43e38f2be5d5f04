#pragma once
// One piece of audio for the export's mix: which file, which part of it, where it lands on the
// timeline, its fades and its volume. Archived and copied by its coder keys.
#include "corvix/CodingBase.h"

#include <QString>
#include <memory>

class TimelineOutputMusicItem : public CodingBase {
public:
    TimelineOutputMusicItem() = default;
    static std::shared_ptr<TimelineOutputMusicItem> create() { return std::make_shared<TimelineOutputMusicItem>(); }
    // A new record with every coder key of this one.
    std::shared_ptr<TimelineOutputMusicItem> copy() const;

    float volume() const { return volume_; }
    void setVolume(float volume) { volume_ = volume; }
    QString path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }
    double mediaDuration() const { return mediaDuration_; }
    void setMediaDuration(double seconds) { mediaDuration_ = seconds; }
    double start() const { return start_; }
    void setStart(double seconds) { start_ = seconds; }
    double mediaStart() const { return mediaStart_; }
    void setMediaStart(double seconds) { mediaStart_ = seconds; }
    double fadeIn() const { return fadeIn_; }
    void setFadeIn(double seconds) { fadeIn_ = seconds; }
    double fadeOut() const { return fadeOut_; }
    void setFadeOut(double seconds) { fadeOut_ = seconds; }

    QString archiveClassName() const override { return QStringLiteral("TimelineOutputMusicItem"); }
    QStringList allCoderKeys() const override;
    QVariant valueForKey(const QString& key) const override;
    void setValueForKey(const QVariant& value, const QString& key) override;

private:
    float volume_ = 1.0f;
    QString path_;
    double mediaDuration_ = 0;
    double start_ = 0;
    double mediaStart_ = 0;
    double fadeIn_ = 0;
    double fadeOut_ = 0;
};
