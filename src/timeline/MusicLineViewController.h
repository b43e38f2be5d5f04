#pragma once
// The controller of an audio track: the music track, the voice-over track (the subclass
// RecordAudioLineViewController) or the hidden track of the clips' sound, whose view is never
// loaded. It owns the track's model (MusicLineModel), keeps one MusicItemView per item in its
// view while the view is loaded, and answers the players as their MusicTrackSource.
//
// Project data: saveAllDateIntoDic / readAllDateFromDic put and take the track's items under
// "AryMusicViewItems" (music) or "RecordAryMusicViewItems" (voice-over) of the project
// dictionary; the clip-sound track is not saved.
//
// Threads: main thread, except aryMusicItems(), which answers any thread (the players, the
// export's audio thread) from the list the model last published.
#include "appkit/ViewController.h"
#include "model/services/MainWndServices.h"
#include "render/TimelineSources.h"
#include "timeline/MusicLineBackView.h"
#include "timeline/MusicLineModel.h"

#include <QPointer>
#include <memory>
#include <vector>

class MusicItemView;
class RunLoopTimer;

class MusicLineViewController : public ViewController, public MusicTrackSource, public MusicLineBackViewDelegate {
    Q_OBJECT
public:
    explicit MusicLineViewController(QObject* parent = nullptr);
    ~MusicLineViewController() override;

    // The main window (not owned); it answers what it implements, the defaults stand for the rest.
    void setDelegate(MainWndServices* delegate);
    MainWndServices* delegate() const { return m_delegate; }
    // The voice-over track; the back view then takes that track's item drags.
    void setIsRecordViewControl_(bool voiceOver);
    bool isRecordViewControl_() const { return m_model.isRecordViewControl_(); }

    MusicLineModel& model() { return m_model; }
    const MusicLineModel& model() const { return m_model; }
    MusicLineBackView* musicLineBackView();
    MusicItemView* viewForItem(const MusicItemModel* item) const;

    // The main window's operations.
    bool loadAudioItemFromPaths(const QStringList& paths, int x) override;
    void dragMusicItemsInsrtPointX(float x) override { m_model.dragMusicItemsInsrtPointX(x); }
    void addPhotoLineMusicItem(const QString& path, float audioLength, float startTime, float endTime)
    {
        m_model.addPhotoLineMusicItem(path, audioLength, startTime, endTime);
    }
    void flushZoomValue() { m_model.flushZoomValue(); }
    void refreshMusicItemTime() { m_model.refreshMusicItemTime(); }
    float getAudioLinePixelLength() const { return m_model.getAudioLinePixelLength(); }
    bool deleteChosenItem();
    std::shared_ptr<MusicItemModel> chooseMusicItem() const { return m_model.chooseMusicItem(); }
    void clearAllData();
    void saveAllDateIntoDic(QVariantMap& dictionary) const { m_model.saveAllDateIntoDic(dictionary); }
    void readAllDateFromDic(const QVariantMap& dictionary) { m_model.readAllDateFromDic(dictionary); }

    // MusicTrackSource (any thread).
    std::vector<std::shared_ptr<MusicItemSource>> aryMusicItems() const override;

    // The chosen items drawn side by side at 70 %, as the re-ordering drag shows them; null
    // when they span less than 1 px.
    QImage getDragImage() const;

protected:
    MusicLineViewController(const QString& layoutName, QObject* parent);
    void loadView() override;
    void becomeFirstResponder();

private:
    // One view per item of the model, at its frame; views of items that left go.
    void syncViews();

    MusicLineModel m_model;
    MainWndServices* m_delegate = nullptr;
    std::vector<std::pair<const MusicItemModel*, QPointer<MusicItemView>>> m_views;
};

// The voice-over track: a red bar grows from where the recording began to the playhead.
class RecordAudioLineViewController : public MusicLineViewController {
    Q_OBJECT
public:
    explicit RecordAudioLineViewController(QObject* parent = nullptr);
    ~RecordAudioLineViewController() override;

    void startRecordVoiceover();
    void stopRecordVoiceover();
    // The bar's width follows the playhead (the timer's tick).
    void timerShowRecordView();
    RecordingBackView* recordingBackView();
    bool isRecording() const { return m_timerRecordLine != nullptr; }

protected:
    void loadView() override;

private:
    Rect restingBarFrame();

    QPointer<RecordingBackView> m_recordingBackView;
    std::unique_ptr<RunLoopTimer> m_timerRecordLine;
};
