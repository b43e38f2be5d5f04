#pragma once
// The controller of the main window (layout "MainWnd"). It makes one of every other controller
// at start and keeps each for its own life: the playhead, the tracks, the players, the template
// gallery, the media panel with the project store, the inspector, the record dialogs, the
// export windows and the import sheet. It wires them to one another, lays the window out, and
// coordinates playback, selection and editing, the galleries, import, saving and the close.
//
// The project's changes and saving, the output size, the recording buttons and the exports are
// components of their own (ProjectChangeControl, ExportSizeControl, RecordControl, ExportFlow),
// owned here; the window is their host.
//
// Ownership: the sub-controllers are owned here (unique_ptr, or Qt children of this object);
// their views are parented into the window's views and die with the window, which goes last
// (the controllers may still reach their views on the way out). Delegates handed out are this
// object.
//
// Threads: main thread, but for what the exporter asks on the render and audio threads
// (flushPlayImage and getVideoImageAtTime during an export, which touch no widget while
// g_isConverting is set) and the photo import's progress, which is handed to the main thread.
#include "app/AppDelegate.h"
#include "app/ExportFlow.h"
#include "app/ExportSizeControl.h"
#include "app/ProjectChangeControl.h"
#include "app/RecordControl.h"
#include "app/TemplateButtonBackView.h"
#include "appkit/WindowController.h"
#include "editors/AudioEditViewController.h"
#include "editors/ItemEditViewControllerDelegate.h"
#include "editors/MotionCropViewController.h"
#include "library/ProjectTimeline.h"
#include "library/UniversalMediaDelegate.h"
#include "model/services/MainWndServices.h"

#include "appkit/PopUpButton.h"
#include "appkit/ScrollView.h"
#include "export/windows/WndTitleBackView.h"
#include "library/record/TimeShowView.h"
#include "render/PlayShowView.h"
#include "timeline/TimeLineScaleView.h"
#include "timeline/ZoomBackView.h"

#include <QAbstractButton>
#include <QPointer>
#include <memory>

class ImportProgressWndController;
class ItemEditViewController;
class MusicLineViewController;
class RecordAudioLineViewController;
class PhotoLineItem;
class PhotoLineViewController;
class PlayControl;
class ProjectStore;
class QuartzGallerySwitcher;
class QuartzPreviewController;
class RenderController;
class SlideLineItem;
class SliderBarViewController;
class TextLineItem;
class TextEditViewController;
class TextLineViewController;
class TextPlayControl;
class UniversalMediaViewController;

class MainWndController : public WindowController,
                          public MainWndServices,
                          public ProjectTimeline,
                          public ItemEditViewControllerDelegate,
                          public AudioEditViewControllerDelegate,
                          public MotionCropViewControllerDelegate,
                          public AppMenuTarget,
                          public ProjectChangeHost,
                          public ExportSizeHost,
                          public ExportFlowHost,
                          public RecordControlHost {
    Q_OBJECT
public:
    static constexpr double kChooseDebounceSeconds = 0.3;
    static constexpr double kChangeDebounceSeconds = 0.2;
    static constexpr float kZoomMinimum = 0.4f;
    static inline const QString kNoChoiceMessage = QStringLiteral("Please select a clip to edit.");

    // The construction: every sub-controller, the render controller (published as
    // g_renderController), the gallery and the media panel. The window loads on first use.
    explicit MainWndController(QObject* parent = nullptr);
    ~MainWndController() override;

    // The window's frame for a screen's visible area: 1350 x 770 about the old centre when the
    // area is at least 1400 x 800, else the frame as it is.
    static Rect frameForScreen(const Rect& windowFrame, const Size& visibleScreen);
    // Applies that rule with the primary screen's available size (or the given one).
    void applyScreenRule(const Size* visibleScreen = nullptr);

    // Layout.
    void flushTimeLineBackViewSize() override;
    void flushPlayViewFrame() override;
    void windowDidResize();

    // The time axis and the tracks' services.
    float getScalePixelForTime(float seconds) override;
    float getTimeForScalePixel(float x) override;
    float allSlideshowLength() override;
    float getCurrentPointx() override;
    float getVideoLength() override;
    void flushDrawLine(const QList<double>& endTimes) override;
    void changeSlideZoomValue(float zoom) override;
    void playVideoOnPixel(float x) override;

    // Playback.
    void playMovie() override;
    void play();
    void pausePlay() override;
    void stopPlay() override;
    bool isPlaying() override;
    void flushPlayTime(float seconds) override;
    CIImage flushPlayImage(const CIImage& image) override;
    void flushPhotoAudioPlay() override;
    void addPhotoLineMusicItem(const QString& path, float audioLength, float startTime, float endTime) override;

    // Choice and editing.
    void chooseItemType(int type) override;
    void chooseItemTypeTimer(int type);
    int chooseItemType_() const { return chooseItemType_m; }
    int chooseTimerCount_() const { return chooseTimerCount_m; }
    bool isEditing() override { return isEditing_; }
    void editISelectItem() override { editItem(); }
    void deleteSelectItem() override { deleteSelection(); }
    void editItem();
    void deleteSelection();
    void startEditItem();
    void stopEditItem() override;
    void setIsEditing_(bool editing);
    void displaySizeDidChange(const Size& size) override;

    // The editors' callbacks.
    void updatePhotoMotionName(const QString& name) override;
    void updateTransitionName(const QString& name) override;
    void updateTextMotionName(const QString& name) override;
    void updateSlideshowName(const QString& name) override;
    void updateTemplateName(const QString& name) override;
    void filterDidChange() override;
    void updatePhotoTextItem() override;
    void updateNormalTextItem() override;
    void itemEditViewControllerWillEndEditting() override;
    // The audio editor's Done.
    void audioEdit(QObject* sender) override;
    // The motion and crop editor's.
    void didChangeToCustomStatus() override;
    void previewMotionInMotionCrop() override;
    void doneInMotionCrop() override;

    // Import.
    void importPhotoAndVideo();
    void importAudioItem();
    void addText();
    void startLoadPhoto(int count) override;
    void finishOneItemAdd() override;
    void endLoadPhoto() override;

    // Project changes and saving (ProjectChangeControl does the work).
    void changeTheProject() override;
    bool isDocumentEdited() const;
    void setDocumentEdited(bool edited) override;
    void createProject() override;
    void saveProject() override;
    // Writes the project when it is edited (or a change is still pending); true when nothing
    // needed writing or the write succeeded.
    bool saveProjectInMain();
    void reflushPhotoKeepSourceRate(bool keepSourceRate) override;
    QWidget* exportProgressWnd() override;

    // The four tracks' parts of a saved project, and what an opened project gives them.
    void saveAllDateIntoDic(QVariantMap& dic) override;
    void readAllDateFromDic(const QVariantMap* dic) override;
    void clearAllData() override;

    // The components' host.
    void refreshItemTimes() override;
    void clearPlay() override;
    bool isImportRunning() override;
    QImage projectImage() override;
    void setWndTitle(const QString& name) override;
    float zoomSliderValue() override;
    float setZoomSliderValue(float value) override;
    void setPlayPixel(float x) override;
    void flushPhotoZoomValue() override;
    void flushOtherZoomValues() override;
    QWidget* sheetParentWindow() override { return window(); }
    CIImage getVideoImageAtTime(double seconds) override;
    std::vector<std::shared_ptr<MusicItemSource>> exportAudioItems() override;
    bool isRecordingVoiceover() override;
    void stopVoiceoverRecord() override;
    void setAudioMute(bool mute) override;
    void loadReocrdAudio(const QString& path) override;
    void loadReocrdVideo(const QString& path) override;
    void switchToMediaBrowserType(int type) override;
    void startRecordVoiceover() override;
    void stopRecordVoiceover() override;
    void loadRecordedAudioItem(const QStringList& paths, int x) override;

    // The export menu entries and the export button.
    void exportToDVD() override;
    void exportToiTunes() override;
    void exportToMovie() override;
    void exportToFacebook() override;
    void exportToYouTube() override;

    // The will-close road (the close button, Quit, a termination signal): stop playing, end
    // editing, save what is edited. Runs once; true when nothing was lost.
    bool windowWillCloseRoad();
    void willTerminate() override { windowWillCloseRoad(); }

    ProjectChangeControl* projectChangeControl() const { return projectChange_.get(); }
    ExportSizeControl* exportSizeControl() const { return exportSize_.get(); }
    ExportFlow* exportFlow() const { return exportFlow_.get(); }
    RecordControl* recordControl() const { return recordControl_.get(); }

    // Sub-controllers and views, for the window's neighbours and tests.
    PhotoLineViewController* photoLineViewController() const { return photoLineViewController_.get(); }
    TextLineViewController* textLineViewController() const { return textLineViewController_.get(); }
    MusicLineViewController* musicLineViewController() const { return musicLineViewController_.get(); }
    RecordAudioLineViewController* recordAudioLineViewController() const
    {
        return recordAudioLineViewController_.get();
    }
    MusicLineViewController* photoMusicLineView() const { return photoMusicLineView_.get(); }
    SliderBarViewController* sliderBarViewController() const { return sliderBarViewController_.get(); }
    PlayControl* playControl() const { return playControl_.get(); }
    TextPlayControl* textPlayControl() const { return textPlayControl_.get(); }
    PlayShowView* playShowView() const { return playShowView_; }
    RenderController* oRenderController() const { return oRenderController_.get(); }
    QuartzPreviewController* vCtrlQuartzPreviewController() const { return vCtrlQuartzPreviewController_; }
    QuartzGallerySwitcher* gallerySwitcher() const { return gallerySwitcher_; }
    UniversalMediaViewController* vCtrlUniversalMediaViewController() const
    {
        return vCtrlUniversalMediaViewController_;
    }
    ProjectStore& projectStore() const;
    ItemEditViewController* vCtrlItemEditViewController() const { return vCtrlItemEditViewController_; }
    TextEditViewController* vCtrlTextEditViewController() const { return vCtrlTextEditViewController_; }
    MotionCropViewController* vCtrlMotionCropViewController() const { return vCtrlMotionCropViewController_; }
    AudioEditViewController* audioEditViewController() const { return audioEditViewController_; }
    ImportProgressWndController* importProgressWndController() const { return importProgressWndController_.get(); }
    TimeLineScaleView* timeLineView() const { return timeLineView_; }
    ScrollView* scrollTimeLineView() const { return scrollTimeLineView_; }
    ZoomBackView* zoomSlidView() const { return zoomSlidView_; }
    TemplateButtonBackView* templateButtonBackView() const { return templateButtonBackView_; }
    TimeShowView* timeShowView() const { return timeShowView_; }
    WndTitleBackView* itemTitleBack() const { return itemTitleBack_; }
    PopUpButton* popExportSize() const { return popExportSize_; }
    QAbstractButton* btnPlay() const { return btnPlay_; }
    QAbstractButton* btnEdit() const { return btnEdit_; }
    View* vMediaBrowserBackView() const { return vMediaBrowserBackView_; }
    View* vPlayAreaBackView() const { return vPlayAreaBackView_; }
    View* vTimelineBackView() const { return vTimelineBackView_; }
    View* vQuartzPreviewBackView() const { return vQuartzPreviewBackView_; }
    std::shared_ptr<PhotoLineItem> oCurrentPhotoLineItem() const { return oCurrentPhotoLineItem_; }
    std::shared_ptr<SlideLineItem> oCurrentSlideLineItem() const { return oCurrentSlideLineItem_; }
    std::shared_ptr<TextLineItem> oCurrentTextLineItem() const { return oCurrentTextLineItem_; }
    float frameRate_() const { return frameRate_m; }

protected:
    void windowDidLoad() override;
    bool windowShouldClose() override;
    void windowWillClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeOutlets();
    void wireControls();
    void placeTimeline();
    void installTitleStrip();
    void setButtonImage(QAbstractButton* button, const QString& imageName);
    void superviewDidReisze();
    void updateWindowTitle(const QString& projectName);
    // True when the kind of choice is edited over the picture, in place of the preview.
    bool hasOnPictureEditor(int kind) const;
    void scheduleRelayout();
    void layoutMediaPanel();

    // Made by the construction, in its order.
    std::unique_ptr<SliderBarViewController> sliderBarViewController_;
    std::unique_ptr<PhotoLineViewController> photoLineViewController_;
    std::unique_ptr<MusicLineViewController> musicLineViewController_;
    std::unique_ptr<RecordAudioLineViewController> recordAudioLineViewController_;
    // The clips' sound, rebuilt before every play and export; never shown, never saved.
    std::unique_ptr<MusicLineViewController> photoMusicLineView_;
    std::unique_ptr<TextLineViewController> textLineViewController_;
    std::unique_ptr<ImportProgressWndController> importProgressWndController_;
    QPointer<PlayShowView> playShowView_;
    std::unique_ptr<RenderController> oRenderController_;
    std::unique_ptr<TextPlayControl> textPlayControl_;
    std::unique_ptr<PlayControl> playControl_;
    std::unique_ptr<ProjectChangeControl> projectChange_;
    std::unique_ptr<ExportSizeControl> exportSize_;
    std::unique_ptr<ExportFlow> exportFlow_;
    std::unique_ptr<RecordControl> recordControl_;
    // Qt children of this object (their views go into the window).
    QuartzPreviewController* vCtrlQuartzPreviewController_ = nullptr;
    UniversalMediaViewController* vCtrlUniversalMediaViewController_ = nullptr;
    ItemEditViewController* vCtrlItemEditViewController_ = nullptr;
    TextEditViewController* vCtrlTextEditViewController_ = nullptr;
    MotionCropViewController* vCtrlMotionCropViewController_ = nullptr;
    AudioEditViewController* audioEditViewController_ = nullptr;
    QuartzGallerySwitcher* gallerySwitcher_ = nullptr;
    QString strRecordAudioDirectory_, strRecordVideoDirectory_, strProjectInfoDirectory_;

    // Outlets and the views made for the window.
    QPointer<ScrollView> scrollTimeLineView_;
    QPointer<TimeLineScaleView> timeLineView_;
    QPointer<View> vShowTime_;
    QPointer<QAbstractButton> btnPlay_;
    QPointer<QAbstractButton> btnEdit_;
    QPointer<QAbstractButton> btnDelete_;
    QPointer<QAbstractButton> btnImportPhoto_;
    QPointer<QAbstractButton> btnImportAudio_;
    QPointer<QAbstractButton> btnAddText_;
    QPointer<QAbstractButton> btnVoiceoverRecord_;
    QPointer<QAbstractButton> btnRecordVideo_;
    QPointer<QAbstractButton> btnExport_;
    QPointer<ZoomBackView> zoomSlidView_;
    QPointer<TemplateButtonBackView> templateButtonBackView_;
    QPointer<PopUpButton> popExportSize_;
    QPointer<TimeShowView> timeShowView_;
    QPointer<WndTitleBackView> itemTitleBack_;
    QPointer<View> vMediaBrowserBackView_;
    QPointer<View> vPlayAreaBackView_;
    QPointer<View> vMidControlBackView_;
    QPointer<View> vTimelineBackView_;
    QPointer<View> vTimeLeftSortBackView_;
    QPointer<View> vQuartzPreviewBackView_;

    // State.
    int chooseTimerCount_m = 0;
    int chooseItemType_m = -1;
    bool isEditing_ = false;
    float videoLength_ = 0;
    float frameRate_m = 30;
    bool closed_ = false;
    bool relayoutPending_ = false;
    std::shared_ptr<PhotoLineItem> oCurrentPhotoLineItem_;
    std::shared_ptr<SlideLineItem> oCurrentSlideLineItem_;
    std::shared_ptr<TextLineItem> oCurrentTextLineItem_;
};
