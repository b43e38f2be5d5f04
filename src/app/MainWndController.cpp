/*
 * Builds the main window and connects its parts: the timeline tracks, the players, the media
 * panel, the editors and the components for recording, export and project changes. The constructor
 * makes the controllers and links those that need one another; windowDidLoad then takes the
 * layout's outlets and puts the views in place. From there on, size changes pass through
 * eventFilter and scheduleRelayout to windowDidResize, which lays out the timeline, the preview
 * and the media panel again. Questions about time and pixels are answered by the photo track, so
 * the whole window shares one scale. Teardown runs in a fixed order, because the parts hold plain
 * pointers to each other and to this window.
 */
#include "app/MainWndController.h"

#include "app/AppLog.h"
#include "app/AppStartup.h"
#include "app/AppViews.h"
#include "app/ImportProgressWndController.h"
#include "app/MainWndArtwork.h"
#include "app/QuartzGallerySwitcher.h"
#include "appkit/PopUpButton.h"
#include "appkit/ScrollView.h"
#include "appkit/ViewFunctions.h"
#include "editors/EditorViews.h"
#include "editors/ItemEditViewController.h"
#include "editors/TextEditViewController.h"
#include "export/windows/ExportWindowViews.h"
#include "export/windows/WndTitleBackView.h"
#include "foundation/NotificationCenter.h"
#include "library/LibraryViews.h"
#include "library/ProjectInfoSetViewController.h"
#include "library/ProjectInfoItem.h"
#include "library/UniversalMediaViewController.h"
#include "library/record/RecordViews.h"
#include "library/record/TimeShowView.h"
#include "model/Globals.h"
#include "model/ToolControl.h"
#include "render/PlayControl.h"
#include "render/PlayShowView.h"
#include "render/RenderController.h"
#include "render/TextPlayControl.h"
#include "render/gallery/QuartzPreviewController.h"
#include "timeline/MusicItemModel.h"
#include "timeline/MusicLineModel.h"
#include "timeline/MusicLineViewController.h"
#include "timeline/PhotoLineBackView.h"
#include "timeline/PhotoLineModel.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/SliderBarViewController.h"
#include "timeline/TextLineModel.h"
#include "timeline/TextLineViewController.h"
#include "timeline/TimeLineScaleView.h"
#include "timeline/ZoomBackView.h"
#include "wendle/Wendle.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

// Height in points of the title strip that installTitleStrip lays along the top of the content.
constexpr double kTitleStripHeight = 25;

// The layouts the window and its panels name.
void registerWindowViews()
{
    registerAppViews();
    registerEditorViews();
    registerLibraryViews();
    registerRecordViews();
    registerExportWindowViews();
    registerTimelineViews();
    registerTimelineArchiveClasses();
    registerMusicArchiveClasses();
    registerLibraryArchiveClasses();
    QuartzPreviewController::registerViewClasses();
}

} // namespace

// Objects are made here in the order in which they are handed on: the render controller before the
// text player and the gallery that take it, the media panel before the project control that takes
// its store. Controllers held by unique_ptr get no QObject parent, while those made with new get
// this window as theirs, so the two groups are released separately in the destructor.
MainWndController::MainWndController(QObject* parent) : WindowController(QStringLiteral("MainWnd"), parent)
{
    // Comes first because layouts refer to view classes by name: the classes must be known before
    // a controller below builds its view.
    registerWindowViews();

    // 1 to 14: the playhead, the tracks, the audio editor, the import sheet and the preview
    // surface, in their order.
    sliderBarViewController_ = std::make_unique<SliderBarViewController>();
    sliderBarViewController_->setDelegate(this);
    photoLineViewController_ = std::make_unique<PhotoLineViewController>();
    photoLineViewController_->setDelegate(this);
    musicLineViewController_ = std::make_unique<MusicLineViewController>();
    musicLineViewController_->setDelegate(this);
    recordAudioLineViewController_ = std::make_unique<RecordAudioLineViewController>();
    recordAudioLineViewController_->setDelegate(this);
    // Unlike the other tracks this one gets no delegate and is not placed in the ruler;
    // windowDidLoad hands it to the player.
    photoMusicLineView_ = std::make_unique<MusicLineViewController>();
    // The record dialogs, the custom size sheet and the export windows belong to the
    // components that run them.
    recordControl_ = std::make_unique<RecordControl>(*this);
    exportSize_ = std::make_unique<ExportSizeControl>(*this);
    exportFlow_ = std::make_unique<ExportFlow>(*this);
    textLineViewController_ = std::make_unique<TextLineViewController>();
    textLineViewController_->setDelegate(this);
    audioEditViewController_ = new AudioEditViewController(this);
    audioEditViewController_->setDelegate(this);
    importProgressWndController_ = std::make_unique<ImportProgressWndController>();
    // Starts with an empty frame and without a parent. flushPlayViewFrame sizes it once the play
    // area exists.
    playShowView_ = new PlayShowView(makeRect(0, 0, 0, 0));

    // 15, 16.
    chooseTimerCount_m = 0;
    chooseItemType_m = -1;
    isEditing_ = false;
    frameRate_m = 30;
    // The observer names no particular sender, so a new-project request from anywhere leads to
    // createProject.
    NotificationCenter::defaultCenter().addObserver(this, kNotificationNewProject, nullptr,
                                                    [this](const Notification&) { createProject(); });

    // 17 to 20: the one template library, the players and the gallery.
    oRenderController_ = std::make_unique<RenderController>();
    // The global pointer does not own the controller; the destructor takes it back before the
    // controller goes.
    g_renderController.store(oRenderController_.get());
    textPlayControl_ = std::make_unique<TextPlayControl>(oRenderController_.get());
    textPlayControl_->setTextTimeLineViewController(textLineViewController_.get());
    playControl_ = std::make_unique<PlayControl>();
    playControl_->setDelegate(this);
    vCtrlQuartzPreviewController_ = new QuartzPreviewController(this);
    vCtrlQuartzPreviewController_->setORenderController(oRenderController_.get());

    // 21: the media browser, once, before the media panel exists: photos and videos of the
    // photo library, photos of the camera booth, the music library's sound and videos.
    Wendle::enableFucntionOfPhoto_iPhoto(true, true, true, false, false, false, true, true);

    // 22, 23: the media panel with the project store, and the data subfolders.
    vCtrlUniversalMediaViewController_ = new UniversalMediaViewController(this);
    // The project control works on the store inside the media panel and is in turn that store's
    // delegate, so the panel has to exist before either link can be made.
    projectChange_ = std::make_unique<ProjectChangeControl>(*this, vCtrlUniversalMediaViewController_->projectStore());
    projectChange_->setExportSizeControl(exportSize_.get());
    vCtrlUniversalMediaViewController_->projectStore().setODelegate(projectChange_.get());
    const QStringList folders = AppStartup::makeDataSubfolders();
    // value() returns an empty string when the list is shorter than expected, where an index would
    // be out of range. The order is sound recordings, video recordings, project files.
    strRecordAudioDirectory_ = folders.value(0);
    strRecordVideoDirectory_ = folders.value(1);
    strProjectInfoDirectory_ = folders.value(2);

    // 24 to 26: the inspector, the motion and crop editor and the text-box editor.
    vCtrlItemEditViewController_ = new ItemEditViewController(this);
    vCtrlItemEditViewController_->setVCtrlQuartzPreviewController(vCtrlQuartzPreviewController_);
    vCtrlItemEditViewController_->setODelegate(this);
    vCtrlMotionCropViewController_ = new MotionCropViewController(this);
    vCtrlMotionCropViewController_->setODelegate(this);
    // The text-box editor has no delegate: it writes the item's place as it moves.
    vCtrlTextEditViewController_ = new TextEditViewController(this);
}

// Takes the window apart from the active parts inwards: playback, the parented controllers, the
// components that use this window as their host, the players, the tracks, and the window itself
// last. Moving a step can leave a later destructor with a view or controller that has already
// gone.
MainWndController::~MainWndController()
{
    // Playback stops and loses its delegate first, so the player cannot call into a window that is
    // half torn down.
    if (playControl_) {
        playControl_->pause();
        playControl_->setDelegate(nullptr);
    }
    // The controllers go while their views still stand (some let go of their views on the way
    // out); the window, hidden first so no view is sent events meanwhile, goes after them.
    if (isWindowLoaded())
        window()->hide();
    // Deleting one child can delete another and changes the list being walked. The copy keeps the
    // walk stable, and its guarded pointers turn null for children that have already gone.
    std::vector<QPointer<QObject>> children;
    for (QObject* child : findChildren<QObject*>(Qt::FindDirectChildrenOnly))
        children.emplace_back(child);
    for (const QPointer<QObject>& child : children)
        delete child.data(); // null when an earlier one took it along
    // These four go before the players and tracks because they hold this window as their host and
    // reach the other parts through it.
    exportFlow_.reset();
    recordControl_.reset();
    projectChange_.reset();
    exportSize_.reset();
    playControl_.reset();
    textPlayControl_.reset();
    importProgressWndController_.reset();
    textLineViewController_.reset();
    photoMusicLineView_.reset();
    recordAudioLineViewController_.reset();
    musicLineViewController_.reset();
    photoLineViewController_.reset();
    sliderBarViewController_.reset();
    // Asking for window() builds it on demand, so without this check the teardown of a controller
    // that was never shown would load a window just to delete it.
    if (isWindowLoaded())
        delete window();
    // The preview surface is the window's once it is laid out; before that it is ours.
    if (playShowView_ && !playShowView_->parent())
        delete playShowView_.data();
    // Cleared only while it still points at this window's controller, so a value stored by someone
    // else survives. The controller itself is still alive here: as a member it is destroyed after
    // this body.
    if (g_renderController.load() == oRenderController_.get())
        g_renderController.store(nullptr);
}

ProjectStore& MainWndController::projectStore() const
{
    return vCtrlUniversalMediaViewController_->projectStore();
}

// Looks the views up by the names the layout gives them. wireControls and the placement steps test
// the results for null, so a layout that lacks a view loses that part rather than failing.
void MainWndController::takeOutlets()
{
    scrollTimeLineView_ = outlet<ScrollView>(QStringLiteral("scrollTimeLineView_"));
    vShowTime_ = outlet<View>(QStringLiteral("vShowTime_"));
    btnPlay_ = outlet<QAbstractButton>(QStringLiteral("btnPlay_"));
    btnEdit_ = outlet<QAbstractButton>(QStringLiteral("btnEdit_"));
    btnDelete_ = outlet<QAbstractButton>(QStringLiteral("btnDelete_"));
    btnImportPhoto_ = outlet<QAbstractButton>(QStringLiteral("btnImportPhoto_"));
    btnImportAudio_ = outlet<QAbstractButton>(QStringLiteral("btnImportAudio_"));
    btnAddText_ = outlet<QAbstractButton>(QStringLiteral("btnAddText_"));
    btnVoiceoverRecord_ = outlet<QAbstractButton>(QStringLiteral("btnVoiceoverRecord_"));
    btnRecordVideo_ = outlet<QAbstractButton>(QStringLiteral("btnRecordVideo_"));
    btnExport_ = outlet<QAbstractButton>(QStringLiteral("btnExport_"));
    zoomSlidView_ = outlet<ZoomBackView>(QStringLiteral("zoomSlidView_"));
    templateButtonBackView_ = outlet<TemplateButtonBackView>(QStringLiteral("templateButtonBackView_"));
    popExportSize_ = outlet<PopUpButton>(QStringLiteral("popExportSize_"));
    vMediaBrowserBackView_ = outlet<View>(QStringLiteral("vMediaBrowserBackView_"));
    vPlayAreaBackView_ = outlet<View>(QStringLiteral("vPlayAreaBackView_"));
    vMidControlBackView_ = outlet<View>(QStringLiteral("vMidControlBackView_"));
    vTimelineBackView_ = outlet<View>(QStringLiteral("vTimelineBackView_"));
    vTimeLeftSortBackView_ = outlet<View>(QStringLiteral("vTimeLeftSortBackView_"));
    vQuartzPreviewBackView_ = outlet<View>(QStringLiteral("vQuartzPreviewBackView_"));
}

void MainWndController::installTitleStrip()
{
    View* content = contentView();
    if (!content)
        return;
    const Rect b = content->bounds();
    // The content's origin is at the bottom left, so the strip's y is the height less 25: 745 in a
    // content 770 high.
    itemTitleBack_ = new WndTitleBackView(
        makeRect(0, b.size.height - kTitleStripHeight, b.size.width, kTitleStripHeight));
    // "[*]" is Qt's placeholder for the unsaved-changes mark. The real title bar interprets it,
    // but the drawn strip would show it as text.
    itemTitleBack_->setWndTitle(window()->windowTitle().remove(QStringLiteral("[*]")));
    // The width stretches and the margin below gives way, so the strip stays at the top as the
    // window grows.
    itemTitleBack_->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    content->addSubview(itemTitleBack_);
    // Put behind its siblings, so it covers no control that shares the area.
    itemTitleBack_->lower();
}

void MainWndController::setButtonImage(QAbstractButton* button, const QString& imageName)
{
    if (button)
        button->setIcon(QIcon(QPixmap::fromImage(MainWndArtwork::imageNamed(imageName))));
}

void MainWndController::wireControls()
{
    // Skips a button the layout does not have. Passing this window as the context ends the
    // connection when the controller is destroyed.
    const auto connectButton = [this](QAbstractButton* button, void (MainWndController::*action)()) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, [this, action] { (this->*action)(); });
    };
    connectButton(btnPlay_, &MainWndController::playMovie);
    connectButton(btnEdit_, &MainWndController::editItem);
    connectButton(btnDelete_, &MainWndController::deleteSelection);
    connectButton(btnImportPhoto_, &MainWndController::importPhotoAndVideo);
    connectButton(btnImportAudio_, &MainWndController::importAudioItem);
    connectButton(btnAddText_, &MainWndController::addText);
    setButtonImage(btnPlay_, QStringLiteral("Play.png"));
    setButtonImage(btnEdit_, QStringLiteral("EditImage.png"));
    setButtonImage(btnDelete_, QStringLiteral("DeleteImage.png"));
    setButtonImage(btnImportPhoto_, QStringLiteral("ImportPhoto.png"));
    setButtonImage(btnImportAudio_, QStringLiteral("ImportAudio.png"));
    setButtonImage(btnAddText_, QStringLiteral("AddText.png"));
    setButtonImage(btnVoiceoverRecord_, QStringLiteral("RecordVoiceover.png"));
    setButtonImage(btnRecordVideo_, QStringLiteral("RecordVideo.png"));
    if (btnEdit_)
        btnEdit_->setToolTip(QStringLiteral("Edit"));
    recordControl_->setVoiceoverButton(btnVoiceoverRecord_);
    if (btnVoiceoverRecord_)
        connect(btnVoiceoverRecord_, &QAbstractButton::clicked, this,
                [this] { recordControl_->voiceoverRecordSet(btnVoiceoverRecord_); });
    if (btnRecordVideo_)
        connect(btnRecordVideo_, &QAbstractButton::clicked, this,
                [this] { recordControl_->videoRecordSet(btnRecordVideo_); });
    // The sender is the middle bar and not the button, so the pop-over is positioned against the
    // bar's bounds.
    if (btnExport_)
        connect(btnExport_, &QAbstractButton::clicked, this,
                [this] { exportFlow_->exportMovie(vMidControlBackView_); });
    if (popExportSize_) {
        // The list is filled before the action is attached, so filling it cannot run
        // chooseExportSize and file a project change.
        exportSize_->setPopUp(popExportSize_);
        popExportSize_->setAction([this] { exportSize_->chooseExportSize(); });
    }
}

void MainWndController::placeTimeline()
{
    if (!scrollTimeLineView_)
        return;
    scrollTimeLineView_->setHasVerticalScroller(false);
    scrollTimeLineView_->setHasHorizontalScroller(true);
    scrollTimeLineView_->setDrawsBackground(false);
    // The scroller always takes the 15 points under the voice-over row, so the rows drawn
    // behind the tracks meet them; the area itself is clear over those rows.
    QScrollArea* area = scrollTimeLineView_->scrollArea();
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->horizontalScrollBar()->setFixedHeight(15);
    area->setFrameShape(QFrame::NoFrame);
    timeLineView_ = new TimeLineScaleView;
    scrollTimeLineView_->setDocumentView(timeLineView_);
    timeLineView_->setAutoFillBackground(false); // the scroll area turns it on
    timeLineView_->setDelegate(this);
    // The flag tells the two sound rows apart: false for music, true for the voice-over.
    musicLineViewController_->setIsRecordViewControl_(false);
    recordAudioLineViewController_->setIsRecordViewControl_(true);
    // The ruler takes the four tracks from top to bottom and then the playhead, whose view lies
    // over them.
    timeLineView_->placeTimelineViews(photoLineViewController_->view(), textLineViewController_->view(),
                                      musicLineViewController_->view(), recordAudioLineViewController_->view(),
                                      sliderBarViewController_->view());
}

// Runs once the layout is loaded. The order is fixed at three points: outlets come before
// everything that uses them, the tracks and the player are connected before the media panel opens
// a project into them, and the event filters are installed before the screen rule changes the
// window's size.
void MainWndController::windowDidLoad()
{
    takeOutlets();
    auto* mainWindow = qobject_cast<QMainWindow*>(window());
    // Set before installTitleStrip, which copies the window's title into the strip. The "[*]"
    // marks where Qt shows unsaved changes.
    if (mainWindow)
        mainWindow->setWindowTitle(QStringLiteral("New Project[*]"));
    // Lets the closing of this window, when it is the last one of its kind, end the application.
    window()->setAttribute(Qt::WA_QuitOnClose, true);

    // 1, 2: the title strip; the ruler's and the theme bar's delegates.
    installTitleStrip();
    wireControls();
    // 3: the tracks into the ruler, the playhead above them.
    placeTimeline();
    // A margin named in a mask is the one that gives way. The media column therefore keeps to the
    // left and grows in height, the play area takes up growth in both directions, and the middle
    // bar and the timeline keep their height at the bottom.
    if (vMediaBrowserBackView_)
        vMediaBrowserBackView_->setAutoresizingMask(ViewHeightSizable | ViewMaxXMargin);
    if (vPlayAreaBackView_)
        vPlayAreaBackView_->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    if (vMidControlBackView_)
        vMidControlBackView_->setAutoresizingMask(ViewWidthSizable | ViewMaxYMargin);
    if (vTimelineBackView_)
        vTimelineBackView_->setAutoresizingMask(ViewWidthSizable | ViewMaxYMargin);
    if (scrollTimeLineView_)
        scrollTimeLineView_->setAutoresizingMask(ViewWidthSizable);
    if (templateButtonBackView_)
        templateButtonBackView_->setAutoresizingMask(ViewMinXMargin);

    // 4: the clock.
    if (vShowTime_) {
        timeShowView_ = new TimeShowView(vShowTime_->bounds());
        vShowTime_->addSubview(timeShowView_);
        timeShowView_->setShowTime(0);
    }
    // 5: the zoom slider.
    if (zoomSlidView_) {
        // The minimum is set before the delegate, so setting it cannot call back into a window
        // that is still being built.
        zoomSlidView_->setMinValue_(kZoomMinimum);
        zoomSlidView_->setDelegate(this);
    }
    // 6: the player's tracks.
    playControl_->setMusicLineViewController(musicLineViewController_.get());
    playControl_->setPhotoMusicLineView(photoMusicLineView_.get());
    playControl_->setRecordAudioLineViewController(recordAudioLineViewController_.get());
    playControl_->setPhotoLineViewController(photoLineViewController_.get());
    // 7: the export menu is made by the export flow when it is first shown.

    // 8: the gallery, and the theme bar that slides it.
    if (vQuartzPreviewBackView_) {
        View* gallery = vCtrlQuartzPreviewController_->view();
        gallery->setFrame(vQuartzPreviewBackView_->bounds());
        gallery->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        vQuartzPreviewBackView_->addSubview(gallery);
        // Raised above its siblings, because the gallery shares the lower area with the timeline
        // it slides over.
        vQuartzPreviewBackView_->raise();
    }
    // The switcher is a child of this controller and goes with the other children in the
    // destructor, while the views it was given still stand.
    gallerySwitcher_ = new QuartzGallerySwitcher(vTimelineBackView_, vTimeLeftSortBackView_, scrollTimeLineView_,
                                                 vQuartzPreviewBackView_, vCtrlQuartzPreviewController_, this);
    if (templateButtonBackView_)
        templateButtonBackView_->setDelegate(gallerySwitcher_);

    // 9: the media panel; listing the projects opens the last-modified one (or makes one).
    if (vMediaBrowserBackView_) {
        View* panel = vCtrlUniversalMediaViewController_->view();
        ViewFunctions::setFullSubview(panel, vMediaBrowserBackView_);
    }
    vCtrlUniversalMediaViewController_->initialyExpandMainItem(0, 0, 0.4);
    // The three folders are handed over before startDisplaying, which lists their contents.
    vCtrlUniversalMediaViewController_->updateRecordAudioDirectory(strRecordAudioDirectory_);
    vCtrlUniversalMediaViewController_->updateRecordVideoDirecotry(strRecordVideoDirectory_);
    vCtrlUniversalMediaViewController_->updateProjectInfoDirecotry(strProjectInfoDirectory_);
    vCtrlUniversalMediaViewController_->startDisplaying();

    // 10 to 12: the inspector over the media panel.
    if (vMediaBrowserBackView_) {
        View* inspector = vCtrlItemEditViewController_->view();
        ViewFunctions::setFullSubview(inspector, vMediaBrowserBackView_);
    }
    // The inspector, and the two on-picture editors below, are put into their ended state, so the
    // window opens with no item being edited.
    vCtrlItemEditViewController_->endEditting();
    if (vPlayAreaBackView_) {
        vPlayAreaBackView_->addSubview(vCtrlMotionCropViewController_->view());
        vCtrlMotionCropViewController_->endEditting();
        vPlayAreaBackView_->addSubview(vCtrlTextEditViewController_->view());
        vCtrlTextEditViewController_->endEditting();
    }
    // Follows the creation of the editors' views, so they start from the output size now in force.
    displaySizeDidChange(g_exportSize());
    if (vMediaBrowserBackView_) {
        View* audio = audioEditViewController_->view();
        // Hidden explicitly before it is added: Qt keeps such a widget hidden when its parent is
        // shown.
        audio->hide();
        vMediaBrowserBackView_->addSubview(audio);
    }

    // 13, 14: the preview surface, centred in the output's shape.
    if (vPlayAreaBackView_) {
        vPlayAreaBackView_->addSubview(playShowView_);
        playShowView_->show();
        flushPlayViewFrame();
        vPlayAreaBackView_->setPostsFrameChangedNotifications(true);
        // The notification is observed for views in general, so the handler picks out the play
        // area's own. This catches a change of that area even when the window's size stays the
        // same.
        NotificationCenter::defaultCenter().addObserver(this, kViewFrameDidChangeNotification, nullptr,
                                                        [this](const Notification& note) {
                                                            if (note.object == vPlayAreaBackView_.data())
                                                                superviewDidReisze();
                                                        });
    }
    // The window is watched for keys and resizes, the three views below for resizes alone.
    window()->installEventFilter(this);
    for (QWidget* w :
         {static_cast<QWidget*>(vTimelineBackView_.data()), static_cast<QWidget*>(vMidControlBackView_.data()),
          static_cast<QWidget*>(scrollTimeLineView_.data())})
        if (w)
            w->installEventFilter(this);
    flushTimeLineBackViewSize();
    // Run once by hand, so the first layout does not depend on a resize event arriving.
    windowDidResize();

    // 15: the screen rule.
    applyScreenRule();
}

// Keeps the frame on a visible screen narrower than 1400 or lower than 800. Otherwise the window
// becomes 1350 x 770 about the same centre: a frame of 1150 x 670 at 300, 200 moves to 200, 150,
// half of the added 200 and 100 going to each side.
Rect MainWndController::frameForScreen(const Rect& windowFrame, const Size& visibleScreen)
{
    if (visibleScreen.width < 1400 || visibleScreen.height < 800)
        return windowFrame;
    const double width = 1350, height = 770;
    return makeRect(windowFrame.origin.x + (windowFrame.size.width - width) / 2,
                    windowFrame.origin.y + (windowFrame.size.height - height) / 2, width, height);
}

// The size can be passed in; with null, the primary screen's area without task bars and docks is
// used. If there is no screen, the size stays 0 x 0 and frameForScreen leaves the window alone.
void MainWndController::applyScreenRule(const Size* visibleScreen)
{
    QWidget* w = window();
    Size screen = makeSize(0, 0);
    if (visibleScreen) {
        screen = *visibleScreen;
    } else if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const QRect area = primary->availableGeometry();
        screen = makeSize(area.width(), area.height());
    }
    const QRect g = w->geometry();
    const Rect before = makeRect(g.x(), g.y(), g.width(), g.height());
    const Rect after = frameForScreen(before, screen);
    if (after == before)
        return;
    // Causes a resize event, so the contents are laid out again through the event filter.
    w->setGeometry(int(after.origin.x), int(after.origin.y), int(after.size.width), int(after.size.height));
    w->update();
}

// Sizes the ruler to the longest of the four tracks plus 40 points of room, but not below the
// visible width. With 900 visible, a longest track of 1200 gives 1240, and one of 500 gives 900.
// Needed after a track changes length as well as after a resize.
void MainWndController::flushTimeLineBackViewSize()
{
    if (!timeLineView_ || !scrollTimeLineView_)
        return;
    float width = std::max({photoLineViewController_->getPhotoLinePixelLength(),
                            textLineViewController_->getTextLinePixelLength(),
                            musicLineViewController_->getAudioLinePixelLength(),
                            recordAudioLineViewController_->getAudioLinePixelLength()});
    width += 40;
    const Size visible = scrollTimeLineView_->contentSize();
    width = std::max<float>(width, float(visible.width));
    // The ruler reaches at least 16 points past the bottom of the strips, however low the window
    // is.
    const double height = std::max(visible.height, TimeLineScaleView::kStripBottom + 16);
    timeLineView_->setFrameSize(makeSize(width, height));
    // Placed whole each time: a view that passed through an empty size while the window was
    // built has lost its proportions.
    photoLineViewController_->view()->setFrame(
        makeRect(0, TimeLineScaleView::kPhotoTrackY, width, PhotoLineModel::kDefaultTrackHeight));
    textLineViewController_->view()->setFrame(
        makeRect(0, TimeLineScaleView::kTextTrackY, width, TextLineModel::kDefaultTrackHeight));
    musicLineViewController_->view()->setFrame(
        makeRect(0, TimeLineScaleView::kMusicTrackY, width, MusicLineModel::kDefaultTrackHeight));
    recordAudioLineViewController_->view()->setFrame(
        makeRect(0, TimeLineScaleView::kVoiceOverTrackY, width, MusicLineModel::kDefaultTrackHeight));
    // The playhead's view covers the full ruler, so it can cross every track and reach the end of
    // the longest one.
    sliderBarViewController_->view()->setFrameSize(makeSize(width, height));
}

void MainWndController::layoutMediaPanel()
{
    // The media panel is laid out for its own size: its header strip keeps to the top and the
    // tab content takes the rest of the column.
    if (!vMediaBrowserBackView_)
        return;
    const Rect b = vMediaBrowserBackView_->bounds();
    View* panel = vCtrlUniversalMediaViewController_->view();
    panel->setFrame(b);
    View* strip = vCtrlUniversalMediaViewController_->outlet<View>(QStringLiteral("topStripBack"));
    View* content = vCtrlUniversalMediaViewController_->outlet<View>(QStringLiteral("vBackView"));
    // A missing strip counts as height 0 and leaves the column to the content. In a column 600
    // high, a strip of 30 sits at y 570 and the content fills 0 to 570.
    const double stripHeight = strip ? strip->frame().size.height : 0;
    if (strip)
        strip->setFrame(makeRect(0, b.size.height - stripHeight, b.size.width, stripHeight));
    if (content)
        content->setFrame(makeRect(0, 0, b.size.width, b.size.height - stripHeight));
    vCtrlItemEditViewController_->view()->setFrame(b);
    // The audio editor keeps its own height at the top of the column.
    View* audio = audioEditViewController_->view();
    // The cap keeps the editor from reaching below a column shorter than itself.
    const double audioHeight = std::min(audio->frame().size.height, b.size.height);
    audio->setFrame(makeRect(0, b.size.height - audioHeight, b.size.width, audioHeight));
}

// The result depends on the play area and on the output size, so this is called from the resize
// path and also, as the host, by ExportSizeControl after a new size. It does nothing while either
// view is missing.
void MainWndController::flushPlayViewFrame()
{
    if (!playShowView_ || !vPlayAreaBackView_)
        return;
    playShowView_->setFrame(ToolControl::sizeMaxInSourceRect(vPlayAreaBackView_->bounds(), g_exportSize()));
}

void MainWndController::superviewDidReisze()
{
    // The preview and the editors' frames are set first, because the two calls at the end lay the
    // editors out inside the frames they have by then.
    flushPlayViewFrame();
    // The on-picture editors cover the picture area and lay themselves out inside it.
    if (vPlayAreaBackView_) {
        vCtrlMotionCropViewController_->view()->setFrame(vPlayAreaBackView_->bounds());
        vCtrlTextEditViewController_->view()->setFrame(vPlayAreaBackView_->bounds());
    }
    vCtrlMotionCropViewController_->superviewDidReisze();
    vCtrlTextEditViewController_->superviewDidReisze();
}

// The single place where a new window size is applied. It computes positions from the current
// sizes of the back views, so it must run after those have been resized; scheduleRelayout sees to
// that.
void MainWndController::windowDidResize()
{
    if (gallerySwitcher_)
        gallerySwitcher_->windowDidResize();
    // The export button keeps to the bar's right end.
    if (btnExport_ && vMidControlBackView_)
        btnExport_->move(vMidControlBackView_->width() - btnExport_->width() - 6, btnExport_->y());
    // The timeline comes after the gallery switcher, which was given the timeline's scroll view
    // and may have moved it.
    flushTimeLineBackViewSize();
    superviewDidReisze();
    layoutMediaPanel();
}

void MainWndController::scheduleRelayout()
{
    // After the views have followed the new size: their own resize handling runs first.
    if (relayoutPending_)
        return;
    // One resize of the window also resizes the watched views and brings several events; the flag
    // folds them into one queued pass. The queued call is dropped if this controller is destroyed
    // first.
    relayoutPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the layout runs, so a resize caused by the layout itself can queue
            // another pass.
            relayoutPending_ = false;
            windowDidResize();
        },
        Qt::QueuedConnection);
}

// Resizes are only noted and go on to their views, while the handled keys are consumed. The loaded
// check stands before window() in both conditions, because window() would otherwise build the
// window from inside a filter.
bool MainWndController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && isWindowLoaded()
        && (watched == window() || watched == vTimelineBackView_ || watched == vMidControlBackView_
            || watched == scrollTimeLineView_))
        scheduleRelayout();
    if (isWindowLoaded() && watched == window()) {
        // A key press gets here when the window has the focus or the focused child ignored the
        // key, so a text field that uses Space or Backspace keeps it.
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Space must come without modifiers to toggle playback; the delete keys below are
            // accepted with them.
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                playMovie();
                return true;
            }
            if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
                deleteSelection();
                return true;
            }
        }
    }
    return WindowController::eventFilter(watched, event);
}

// The time axis.

float MainWndController::getScalePixelForTime(float seconds)
{
    // The photo track holds the zoom scale. The text, sound and playhead views ask through here,
    // so a given second falls on the same x in each row.
    return photoLineViewController_->getScalePixelForTime(seconds);
}

float MainWndController::getTimeForScalePixel(float x)
{
    return photoLineViewController_->getTimeForScalePixel(x);
}

// A length in pixels at the current zoom, unlike getVideoLength, which is in seconds.
float MainWndController::allSlideshowLength()
{
    return photoLineViewController_->getPhotoLinePixelLength();
}

// The playhead's x in ruler pixels; getTimeForScalePixel turns it into seconds.
float MainWndController::getCurrentPointx()
{
    return sliderBarViewController_->playPixel_();
}

// The photo track alone decides the movie's length, for the export too: music or text that reaches
// further does not extend it.
float MainWndController::getVideoLength()
{
    return photoLineViewController_->getPhotoLineTimeLength();
}

void MainWndController::flushDrawLine(const QList<double>& endTimes)
{
    // The tracks can report their end times before placeTimeline has made the ruler; such a call
    // is dropped.
    if (timeLineView_)
        timeLineView_->flushDrawLine(endTimes);
}

// Closing.

bool MainWndController::windowShouldClose()
{
    // Closing is not held up here; the project is dealt with in windowWillCloseRoad.
    return true;
}

void MainWndController::windowWillClose()
{
    windowWillCloseRoad();
}

// Closing can be reported by more than one route, so the project control is told just once. The
// flag is set before that call, which makes a nested or later call return true at once. The first
// call returns whether the project was left without unsaved changes.
bool MainWndController::windowWillCloseRoad()
{
    if (closed_)
        return true;
    closed_ = true;
    projectChange_->windowWillClose();
    return !projectChange_->isDocumentEdited();
}

// The window's title gets the "[*]" that Qt needs for its unsaved mark, and the drawn strip gets
// the bare name. Without a strip, only the window's title changes.
void MainWndController::updateWindowTitle(const QString& projectName)
{
    window()->setWindowTitle(projectName + QStringLiteral("[*]"));
    if (itemTitleBack_) {
        itemTitleBack_->setWndTitle(projectName);
        itemTitleBack_->setNeedsDisplay();
    }
}
