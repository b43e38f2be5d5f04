/*
 * Runs the export window for DVD, iTunes, Movie, Facebook and YouTube: it collects names, folders
 * and encoding choices, gives them back through getters and leaves the conversion to a delegate.
 * windowDidLoad fills the outlets; shareVideoFormat then sets the kind, which decides the visible
 * panel, the window height and whether the burner has a say over Share. Drive messages and the
 * output type end in updateDVDBurnStatus or burnTypeChanged, which set m_canBurn. share checks the
 * input, closes the window and only then starts the conversion.
 */
#include "export/windows/ExportWndController.h"

#include "appkit/AlertPanel.h"
#include "foundation/Color.h"
#include "foundation/FileManager.h"
#include "appkit/ModalSession.h"
#include "appkit/OpenPanel.h"
#include "appkit/ScrollView.h"
#include "foundation/Workspace.h"
#include "export/windows/ExportArtwork.h"
#include "export/windows/ExportWindowViews.h"
#include "export/windows/ExportWindowsLog.h"
#include "export/windows/WndTitleBackView.h"
#include "halvern/DVDBurn.h"
#include "halvern/DVDMenu.h"
#include "halvern/HalvernResource.h"
#include "model/Globals.h"
#include "model/ToolControl.h"
#include "model/services/MainWndServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <cmath>

namespace {

// What shareVideoFormat puts on the movie panel for one kind. A DVD uses the title alone, as its
// panel has no caption, description or presets to fill from here.
struct KindSetup {
    QString title;
    QString image;
    QString caption;
    QString description;
    QStringList presets;
};

KindSetup kindSetup(int kind)
{
    switch (kind) {
    case ExportWndController::KindiTunes:
        return {QStringLiteral("iTunes"),
                QStringLiteral("iTunes.png"),
                QStringLiteral("iTunes:"),
                QStringLiteral("Export movie to iTunes, the software will auto load movie with iTunes."),
                {QStringLiteral("iTunes (H.264)")}};
    // The order of these presets is a contract with flushResolution, which picks its advice by
    // row: 1 is iPhone, 2 iPad and 3 Apple TV. Reorder both together.
    case ExportWndController::KindMovie:
        return {QStringLiteral("Movie"),
                QStringLiteral("Local.png"),
                QStringLiteral("Movie:"),
                QStringLiteral("Export video to local and share your video to iPad, iPhone or Apple TV ."),
                {QStringLiteral("MOV (Computer's Video format)"), QStringLiteral("iPhone (H.264)"),
                 QStringLiteral("iPad (H.264)"), QStringLiteral("Apple TV (H.264)")}};
    case ExportWndController::KindFacebook:
        return {QStringLiteral("Facebook"),
                QStringLiteral("Facebook.png"),
                QStringLiteral("Facebook:"),
                QStringLiteral("Export movie to local, Facebook support the video format."),
                {QStringLiteral("Facebook (H.264)")}};
    case ExportWndController::KindYouTube:
        return {QStringLiteral("YouTube"),
                QStringLiteral("Youtube.png"),
                QStringLiteral("YouTube:"),
                QStringLiteral("Export movie to local, YouTube support the video format."),
                {QStringLiteral("YouTube (H.264)")}};
    default:
        return {QStringLiteral("DVD"), {}, {}, {}, {}};
    }
}

// The name without its last extension, as the original platform strips one ("a.b.c" -> "a.b").
QString deletingPathExtension(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    // The dot must lie beyond the first character of the last path part, so a name such as ".clip"
    // stays whole (dot 0, slash -1) instead of becoming empty. A name without a dot also comes
    // back unchanged.
    return dot > slash + 1 ? name.left(dot) : name;
}

// A symbolic link counts as taken in its own right, so that a link whose target is gone still
// blocks the name.
bool pathIsTaken(const QString& path)
{
    return FileManager::fileExists(path) || FileManager::isSymbolicLink(path);
}

void showPath(QLabel* label, const QString& path)
{
    if (!label)
        return;
    label->setToolTip(path);
    // The 14 leaves a margin inside the label, and the floor of 40 keeps the width usable while
    // the label is still very narrow. The tool tip holds the full path, since the text may lose
    // its middle.
    const int room = std::max(40, label->width() - 14);
    label->setText(QFontMetrics(label->font()).elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, room));
}

const QColor kStatusRed = redColor();
const QColor kStatusBlue = colorWithRGBA(75 / 255.0, 139 / 255.0, 1, 1);

} // namespace

// The view classes are registered here, ahead of any loading of the layout that names them.
ExportWndController::ExportWndController(QObject* parent) : WindowController(QStringLiteral("ExportWnd"), parent)
{
    registerExportWindowViews();
}

ExportWndController::~ExportWndController()
{
    // The watcher holds a plain pointer to this controller. Clearing it first keeps a late drive
    // message from reaching an object that is being torn down.
    if (m_burnNotification)
        m_burnNotification->setDelegate(nullptr);
}

WndTitleBackView* ExportWndController::titleStrip() const
{
    return itemTitleBack_;
}

QString ExportWndController::defaultMovieName()
{
    return QStringLiteral("My Slideshow");
}

QString ExportWndController::defaultDVDName()
{
    return QStringLiteral("My DVD");
}

// The order matters: outlets first, then the burner before the device list, the aspect before the
// menu strip, and the signal connections last, so that the set-up's own changes to the controls do
// not set off the actions.
void ExportWndController::windowDidLoad()
{
    lblResolution_ = outlet<QLabel>(QStringLiteral("lblResolution_"));
    edtVideoName_ = outlet<QLineEdit>(QStringLiteral("edtVideoName_"));
    lblSavePath_ = outlet<QLabel>(QStringLiteral("lblSavePath_"));
    lblExportType_ = outlet<QLabel>(QStringLiteral("lblExportType_"));
    lblExportInfo_ = outlet<QLabel>(QStringLiteral("lblExportInfo_"));
    imgExportType_ = outlet<QLabel>(QStringLiteral("imgExportType_"));
    popVideoFormat_ = outlet<QComboBox>(QStringLiteral("popVideoFormat_"));
    popFrameRate_ = outlet<QComboBox>(QStringLiteral("popFrameRate_"));
    popBitRate_ = outlet<QComboBox>(QStringLiteral("popBitRate_"));
    btnShare_ = outlet<QPushButton>(QStringLiteral("btnShare_"));
    btnCancel_ = outlet<QPushButton>(QStringLiteral("btnCancel_"));
    backView_ = outlet<View>(QStringLiteral("backView_"));
    exportVideoView_ = outlet<View>(QStringLiteral("exportVideoView_"));
    exportDVDView_ = outlet<View>(QStringLiteral("exportDVDView_"));
    popBurnType_ = outlet<QComboBox>(QStringLiteral("popBurnType_"));
    popDeviceName_ = outlet<QComboBox>(QStringLiteral("popDeviceName_"));
    edtDVDName_ = outlet<QLineEdit>(QStringLiteral("edtDVDName_"));
    lblSaveDVDPath_ = outlet<QLabel>(QStringLiteral("lblSaveDVDPath_"));
    btnAddMenu_ = outlet<QCheckBox>(QStringLiteral("btnAddMenu_"));
    burnBackView_ = outlet<View>(QStringLiteral("burnBackView_"));
    burnDVDView_ = outlet<View>(QStringLiteral("burnDVDView_"));
    burnISOView_ = outlet<View>(QStringLiteral("burnISOView_"));
    lblBurnStart_ = outlet<QLabel>(QStringLiteral("lblBurnStart_"));
    menuBackView_ = outlet<View>(QStringLiteral("menuBackView_"));
    matZoomSize0_ = outlet<QRadioButton>(QStringLiteral("matZoomSize_0"));
    matZoomSize1_ = outlet<QRadioButton>(QStringLiteral("matZoomSize_1"));
    matTVStandard0_ = outlet<QRadioButton>(QStringLiteral("matTVStandard_0"));
    matTVStandard1_ = outlet<QRadioButton>(QStringLiteral("matTVStandard_1"));
    menuShowBackView_ = outlet<View>(QStringLiteral("menuShowBackView_"));
    dvdChooseBackView_ = outlet<View>(QStringLiteral("dvdChooseBackView_"));

    QWidget* w = window();
    // The window draws its own title strip in place of the system's title bar and buttons.
    w->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Without a system frame nothing places it: start in the middle of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Only the position changes here; the size stays as the layout gave it.
        QRect g = w->geometry();
        g.moveCenter(screen->availableGeometry().center());
        w->setGeometry(g);
    }

    // 1. Both folders start at the data folder.
    m_moviePath = g_StrBundleIDPath();
    m_dvdPath = g_StrBundleIDPath();
    showPath(lblSavePath_, m_moviePath);
    showPath(lblSaveDVDPath_, m_dvdPath);
    if (edtVideoName_ && edtVideoName_->text().trimmed().isEmpty())
        edtVideoName_->setText(defaultMovieName());
    if (edtDVDName_ && edtDVDName_->text().trimmed().isEmpty())
        edtDVDName_->setText(defaultDVDName());

    // 2. The movie and DVD panels, both hidden.
    if (exportVideoView_)
        exportVideoView_->hide();
    if (exportDVDView_)
        exportDVDView_->hide();

    // 3. The burner, the built-in menus and the drive watcher.
    m_dVDBurn = std::make_unique<DVDBurn>();
    // Must be set before loadMenuView, which returns without thumbnails while it is null.
    dvdLibSource_ = &HalvernResource::share();
    m_burnNotification = std::make_unique<DVDBurnNotification>();
    m_burnNotification->setDelegate(this);

    // 4. The devices.
    initDVDDeviceName();

    // 5. The burner panel shown, the file-output panel hidden.
    if (popBurnType_ && popBurnType_->count() == 3)
        popBurnType_->insertSeparator(1);
    if (burnISOView_)
        burnISOView_->hide();
    if (burnDVDView_)
        burnDVDView_->show();

    // The menu strip scrolls when the menus outgrow the window.
    if (menuBackView_ && menuShowBackView_) {
        // The scroll view takes over the strip's frame and its place in the holder. The strip
        // itself becomes the scrolled document, and loadMenuView later sets its width.
        auto* scroll = new ScrollView(menuBackView_->frame());
        scroll->setObjectName(QStringLiteral("menuScrollView_"));
        scroll->setHasVerticalScroller(false);
        scroll->setHasHorizontalScroller(true);
        scroll->setDrawsBackground(false);
        menuShowBackView_->addSubview(scroll);
        menuBackView_->detachFromSuperview();
        scroll->setDocumentView(menuBackView_);
    }

    // 6. 16:9, and the strip starts with its first menu chosen.
    if (matZoomSize1_)
        matZoomSize1_->setChecked(true);
    // Reads the aspect from the radio buttons, so 16:9 has to be checked by now. Their signals are
    // connected further down, which keeps that check from loading the strip a second time.
    loadMenuView();
    const QList<SingleMenuView*> thumbnails = menuViews();
    if (!thumbnails.isEmpty())
        thumbnails.first()->chooseTheItem();

    // 7. The title strip.
    itemTitleBack_ = WndTitleBackView::installInView(contentView(), w->windowTitle());
    // Placed by setWindowHeight on every change of height, which the window's resize
    // event may only reach later.
    if (itemTitleBack_)
        itemTitleBack_->setAutoresizingMask(ViewNotSizable);

    // Set once here, because shareVideoFormat changes pictures only for the other kinds.
    if (auto* dvdIcon = outlet<QLabel>(QStringLiteral("imgDVDType_")))
        dvdIcon->setPixmap(QPixmap::fromImage(ExportArtwork::imageNamed(QStringLiteral("DVD.png"), 96)));

    // Actions.
    if (btnShare_)
        connect(btnShare_, &QPushButton::clicked, this, [this] { share(btnShare_); });
    if (btnCancel_)
        connect(btnCancel_, &QPushButton::clicked, this, [this] { cancel(btnCancel_); });
    // Return in the name field shares, Escape cancels.
    if (edtVideoName_)
        connect(edtVideoName_, &QLineEdit::returnPressed, this, [this] {
            // Return does not go through the button, so its enabled state has to be tested here.
            if (btnShare_ && btnShare_->isEnabled())
                share(edtVideoName_);
        });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    connect(escape, &QShortcut::activated, this, [this] { cancel(); });
    // "activated" fires only when the user picks a row. Clearing and refilling the list in
    // shareVideoFormat therefore does not run the action.
    if (popVideoFormat_)
        connect(popVideoFormat_, &QComboBox::activated, this, [this] { chooseVideoFormat(popVideoFormat_); });
    if (auto* b = outlet<QPushButton>(QStringLiteral("btnOpenPath_")))
        connect(b, &QPushButton::clicked, this, [this, b] { openPath(b); });
    if (auto* b = outlet<QPushButton>(QStringLiteral("btnChangePath_")))
        connect(b, &QPushButton::clicked, this, [this, b] { changePath(b); });
    if (auto* b = outlet<QPushButton>(QStringLiteral("btnOpenDVDDir_")))
        connect(b, &QPushButton::clicked, this, [this, b] { openDVDOutputDir(b); });
    if (auto* b = outlet<QPushButton>(QStringLiteral("btnChangeDVDDir_")))
        connect(b, &QPushButton::clicked, this, [this, b] { changeDVDOuputDir(b); });
    // Unlike "activated", this signal also fires when code changes the row, so the burner and
    // file-output panels follow either way.
    if (popBurnType_)
        connect(popBurnType_, &QComboBox::currentIndexChanged, this, [this] { burnTypeChanged(popBurnType_); });
    // The list is refilled from code in initDVDDeviceName, which selects the drive itself; only a
    // pick by the user needs the action.
    if (popDeviceName_)
        connect(popDeviceName_, &QComboBox::activated, this, [this] { dvdDeviceChanged(popDeviceName_); });
    if (btnAddMenu_)
        connect(btnAddMenu_, &QCheckBox::toggled, this, [this] { chooseHaveDVDMenu(btnAddMenu_); });
    // One click toggles both buttons of the pair, one off and one on. Acting only on the one
    // switched on rebuilds the strip once for each change.
    for (QRadioButton* aspect : {matZoomSize0_.data(), matZoomSize1_.data()})
        if (aspect)
            connect(aspect, &QRadioButton::toggled, this, [this, aspect](bool on) {
                if (on)
                    dvdMenuModeChanged(aspect);
            });
}

// ---- Getters ----

float ExportWndController::leadingNumber(const QString& title)
{
    // Takes the digits and dots at the front: "29.97 fps" gives 29.97. A title that starts with
    // anything else, or whose front part is no valid number such as "1.2.3", gives 0.
    int end = 0;
    while (end < title.size() && (title[end].isDigit() || title[end] == QLatin1Char('.')))
        ++end;
    return title.left(end).toFloat();
}

float ExportWndController::frameRate_()
{
    // The result is dropped: the call is there to have the window loaded and the outlets filled
    // before they are read. The other getters open the same way.
    window();
    return popFrameRate_ ? leadingNumber(popFrameRate_->currentText()) : 0;
}

float ExportWndController::bitRate_()
{
    window();
    return popBitRate_ ? leadingNumber(popBitRate_->currentText()) : 0;
}

int ExportWndController::selectedColumn(QRadioButton* first, QRadioButton* second)
{
    // The second button alone decides. With neither checked, or with no second button, the answer
    // is column 0.
    if (second && second->isChecked())
        return 1;
    (void)first;
    return 0;
}

bool ExportWndController::exportDVDHaveMenu_()
{
    window();
    return btnAddMenu_ && btnAddMenu_->isChecked();
}

// 0 or 1, with 1 for 16:9. loadMenuView compares this number directly with a menu's aspectType, so
// the two numberings must agree.
int ExportWndController::dvdZoomType_()
{
    window();
    return selectedColumn(matZoomSize0_, matZoomSize1_);
}

int ExportWndController::tvStandardType_()
{
    window();
    return selectedColumn(matTVStandard0_, matTVStandard1_);
}

// The row index is itself the output type. When windowDidLoad finds three rows it puts a separator
// at index 1, so the second and third output rows answer with 2 and 3, and the Output constants
// have to match that.
int ExportWndController::saveDVDType_()
{
    window();
    return popBurnType_ ? popBurnType_->currentIndex() : OutputBurn;
}

QString ExportWndController::dvdName_()
{
    window();
    const QString name = edtDVDName_ ? edtDVDName_->text() : QString();
    // Trimming serves only the test for a blank name; a name with outer spaces is returned with
    // them.
    return name.trimmed().isEmpty() ? defaultDVDName() : name;
}

QString ExportWndController::moviePath()
{
    window();
    return m_moviePath;
}

QString ExportWndController::dvdPath()
{
    window();
    return m_dvdPath;
}

// More than a getter: it looks at the disk on every call and may delete a file. Once a movie has
// been written to the returned path, the next call yields another name, so a caller that needs the
// path again should keep it.
QString ExportWndController::getVideoPath()
{
    window();
    QString path;
    if (m_shareType == KindDVD) {
        // A DVD goes through one fixed temporary file, which is reused and not numbered.
        path = QDir(g_TempPath()).filePath(QStringLiteral("tempVideo.dvd"));
    } else {
        QString name = edtVideoName_ ? edtVideoName_->text() : QString();
        if (name.trimmed().isEmpty())
            name = defaultMovieName();
        const QString base = QStringLiteral("%1/%2").arg(m_moviePath, deletingPathExtension(name));
        path = base + QStringLiteral(".mov");
        // Finds the first free name: with "Clip.mov" and "Clip_1.mov" present, the result is
        // "Clip_2.mov". A typed extension has already been dropped, so "Clip.mp4" also starts at
        // "Clip.mov".
        for (int n = 1; pathIsTaken(path); ++n)
            path = QStringLiteral("%1_%2.mov").arg(base).arg(n);
    }
    // The numbering above ends on a free name, so in practice this clears the temporary DVD file
    // of an earlier export. A failure is only logged, and the path is returned all the same.
    if (pathIsTaken(path)) {
        QString error;
        if (!FileManager::removeItem(path, &error))
            qCWarning(lcExportWindows).noquote()
                << QStringLiteral("\nError In: %1\nRemove Old Video\n%2").arg(QStringLiteral("getVideoPath"), error);
    }
    return path;
}

// Empty when the output goes to a disc. Otherwise it is the first free name in the DVD folder,
// worked out anew on each call: "My DVD.iso", then "My DVD_1.iso". Existing files are left alone.
QString ExportWndController::saveDVDPath_()
{
    const int type = saveDVDType_();
    if (type == OutputBurn)
        return {};
    const QString extension = type == OutputImage ? QStringLiteral("iso") : QStringLiteral("dvdmedia");
    const QString base = QStringLiteral("%1/%2").arg(m_dvdPath, deletingPathExtension(dvdName_()));
    QString path = base + QLatin1Char('.') + extension;
    for (int n = 1; pathIsTaken(path); ++n)
        path = QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(extension);
    return path;
}

// ---- Delegate ----

void ExportWndController::startConverting()
{
    if (m_delegate)
        m_delegate->startConverting();
}

float ExportWndController::getVideoLength()
{
    // Without a delegate the length is 0, which makes the space needed for a DVD 0 as well.
    return m_delegate ? m_delegate->getVideoLength() : 0;
}

void ExportWndController::chooseMenuItem(const std::shared_ptr<DVDMenu>& menu)
{
    // The shared pointer keeps the chosen menu alive when dvdMenuModeChanged deletes the thumbnail
    // it came from.
    m_chooseDVDMenu = menu;
}

// A change of disc and a change of drive both lead to the same full check, so it does not matter
// which message arrives first.
void ExportWndController::deviceStatusDidChanged()
{
    updateDVDBurnStatus();
}

void ExportWndController::devicesDidChanged()
{
    updateDVDBurnStatus();
}

// ---- Set-up for a kind ----

void ExportWndController::shareVideoFormat(int kind)
{
    window();
    // An unknown kind leaves the window as it was. The test relies on KindDVD being the lowest and
    // KindYouTube the highest value.
    if (kind < KindDVD || kind > KindYouTube)
        return;
    // Stored first: the burner status below decides about Share only for a DVD.
    m_shareType = kind;
    // Undoes a Share button that an earlier DVD set-up left disabled. For a DVD that is to be
    // burned, updateDVDBurnStatus decides again further down.
    if (btnShare_)
        btnShare_->setEnabled(true);
    if (popVideoFormat_)
        popVideoFormat_->clear();

    const KindSetup setup = kindSetup(kind);
    window()->setWindowTitle(setup.title);
    if (itemTitleBack_) {
        itemTitleBack_->setWndTitle(setup.title);
        itemTitleBack_->setNeedsDisplay();
    }
    if (kind != KindDVD) {
        if (imgExportType_)
            imgExportType_->setPixmap(QPixmap::fromImage(ExportArtwork::imageNamed(setup.image, 128)));
        if (lblExportType_)
            lblExportType_->setText(setup.caption);
        if (lblExportInfo_)
            lblExportInfo_->setText(setup.description);
        if (popVideoFormat_)
            popVideoFormat_->addItems(setup.presets);
    } else {
        // Refilling the list selects the first drive, so the earlier row is remembered and put
        // back. If the list has become shorter than that, selectDVDDeviceWithIndex ignores the row
        // and the first drive stays.
        const int previous = popDeviceName_ ? popDeviceName_->currentIndex() : -1;
        initDVDDeviceName();
        if (previous >= 0)
            selectDVDDeviceWithIndex(previous);
        // About 1.07 MB a second; the float steps are kept as they were first computed.
        const float megabytes = getVideoLength() * 8000.0f / 1000.0f / 8.0f * 1048576.0f;
        // A 60 second show gives 60 * 8000 / 1000 / 8 * 1048576 = 62914560, and times 1.024 that
        // is 64424509 bytes after the fraction is cut. It must be stored before
        // updateDVDBurnStatus compares it with the disc.
        m_totalUsedSpace = static_cast<int64_t>(static_cast<double>(megabytes) * 1.024);
        qCInfo(lcExportWindows).noquote() << QStringLiteral("video space   = %1").arg(m_totalUsedSpace);
        updateDVDBurnStatus();
    }

    if (exportVideoView_)
        exportVideoView_->setHidden(kind == KindDVD);
    if (exportDVDView_)
        exportDVDView_->setHidden(kind != KindDVD);
    // Comes after the presets are filled in, because the text depends on the selected row.
    flushResolution();

    // A movie window has one height and changes size about its middle. A DVD window's height hangs
    // on the menu check box, and its top edge stays put.
    if (kind != KindDVD)
        setWindowHeight(kMovieHeight, false);
    else
        flushDVDMenuShow();

    if (btnShare_) {
        btnShare_->setDefault(true);
        btnShare_->setFocus();
    }
}

// Sets the window's height and lays out the panel holder and title strip to match, since the strip
// does not resize by itself. Every change of height should come through here.
void ExportWndController::setWindowHeight(double height, bool keepTop)
{
    QWidget* w = window();
    const QRect g = w->geometry();
    const int h = int(std::lround(height));
    // Screen coordinates grow downwards, so half the difference is added to the top: from 400 high
    // at 100 to 300 high, the top moves to 150 and the middle stays at 300.
    const int top = keepTop ? g.top() : g.top() + (g.height() - h) / 2;
    w->setGeometry(g.left(), top, g.width(), h);
    // The panel holder spans the window between the bottom bar and the title strip; the
    // panels in it keep their own heights and are cut at its top.
    const double width = g.width();
    if (backView_)
        backView_->setFrame(makeRect(0, kBottomBarHeight, width, height - kBottomBarHeight - kTitleHeight));
    // View coordinates start at the bottom, unlike the window's, so the strip at the top has the
    // large y.
    if (itemTitleBack_)
        itemTitleBack_->setFrame(makeRect(0, height - kTitleHeight, width, kTitleHeight + 1));
}

void ExportWndController::flushDVDMenuShow()
{
    window();
    const bool withMenu = exportDVDHaveMenu_();
    setWindowHeight(withMenu ? kDVDMenuHeight : kDVDNoMenuHeight, true);
    if (menuShowBackView_)
        menuShowBackView_->setVisible(withMenu);
    // The chooser sits 100 higher when the menu strip is shown. These offsets belong with the two
    // DVD heights above and have to change with them.
    if (dvdChooseBackView_)
        dvdChooseBackView_->setFrameOrigin(makePoint(0, withMenu ? 232 : 132));
}

void ExportWndController::flushResolution()
{
    window();
    if (m_shareType == KindDVD || !lblResolution_)
        return;
    const Size size = g_exportSize();
    QString text = QStringLiteral("%1*%2").arg(int(size.width)).arg(int(size.height));
    if (m_shareType == KindMovie && popVideoFormat_) {
        // The rows follow the Movie presets in kindSetup. Row 0, the MOV format, has no advice and
        // shows the plain size, such as "1280*720".
        switch (popVideoFormat_->currentIndex()) {
        case 1:
            text = QStringLiteral("%1 , the best resolution for iPhone is 1280*720, 960*540 or 640*360 .").arg(text);
            break;
        case 2:
            text = QStringLiteral("%1 , the best resolution for iPad is 1280*720, 960*540 or 640*360 .").arg(text);
            break;
        case 3:
            text = QStringLiteral("%1 , the best resolution for Apple TV is 960*540 or 640*360 .").arg(text);
            break;
        default:
            break;
        }
    }
    lblResolution_->setText(text);
}

// ---- Burner ----

void ExportWndController::initDVDDeviceName()
{
    window();
    if (!popDeviceName_ || !m_dVDBurn)
        return;
    popDeviceName_->clear();
    const std::vector<QVariantMap> devices = m_dVDBurn->devices();
    // Row n stands for device n, also for a device without a display name.
    // selectDVDDeviceWithIndex uses one index for both lists, so no row may be skipped or sorted.
    for (const QVariantMap& device : devices)
        popDeviceName_->addItem(device.value(QStringLiteral("displayName")).toString());
    if (!devices.empty())
        selectDVDDeviceWithIndex(0);
}

void ExportWndController::selectDVDDeviceWithIndex(int index)
{
    window();
    if (!popDeviceName_ || !m_dVDBurn || index < 0)
        return;
    // The device list is asked for again, because a drive may have gone since the rows were
    // filled. The index has to fit both lists, and the row and the burner's device are then set
    // together.
    if (index < popDeviceName_->count() && index < int(m_dVDBurn->devices().size())) {
        popDeviceName_->setCurrentIndex(index);
        m_dVDBurn->setDevice(index);
    }
}

// The flag is kept for every kind, and share reads it again before a burn, so it does not rest on
// the button's state alone.
void ExportWndController::setCanBurn(bool canBurn)
{
    m_canBurn = canBurn;
    // Only a DVD export hangs on the burner; a movie window keeps its Share.
    if (btnShare_ && m_shareType == KindDVD)
        btnShare_->setEnabled(canBurn);
}

void ExportWndController::setStatusString(const QString& status)
{
    window();
    if (!lblBurnStart_)
        return;
    // The colour hangs on the exact wording. The callers that report success must pass this same
    // text, or it turns red like an error.
    const QColor color = status == QLatin1String("Ready to burn") ? kStatusBlue : kStatusRed;
    m_statusColor = color;
    lblBurnStart_->setText(status);
    lblBurnStart_->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(color.name()));
}

void ExportWndController::updateDVDBurnStatus()
{
    window();
    // With a file as output the disc plays no part, so the state set by burnTypeChanged must not
    // be overwritten by a drive message.
    if (!popBurnType_ || popBurnType_->currentIndex() != OutputBurn || !m_dVDBurn)
        return;
    const int64_t space = m_dVDBurn->mediaWritableSpace();
    qCInfo(lcExportWindows).noquote()
        << QStringLiteral("disc space = %1 MB, needed = %2 MB").arg(space / 1000000).arg(m_totalUsedSpace / 1000000);
    // Refuse first, so that just one branch below can allow burning. The tests run from drive to
    // disc to space, and the first that fails gives the message.
    setCanBurn(false);
    if (m_dVDBurn->device().isEmpty()) {
        setStatusString(QStringLiteral("NO Device."));
    } else if (!m_dVDBurn->mediaIsPresent()) {
        setStatusString(QStringLiteral("No disc, please insert a blank disc."));
    } else if (!m_dVDBurn->mediaIsBlank()) {
        setStatusString(QStringLiteral("Disc not blank, please insert a blank disc."));
    } else if (space >= m_totalUsedSpace) {
        // A disc with exactly the needed space is enough.
        setCanBurn(true);
        setStatusString(QStringLiteral("Ready to burn"));
    } else {
        setStatusString(QStringLiteral("Disc space is not enough."));
    }
}

// ---- Menu strip ----

QList<SingleMenuView*> ExportWndController::menuViews()
{
    window();
    QList<SingleMenuView*> views;
    if (!menuBackView_)
        return views;
    // Other kinds of subview are passed over. The result is a separate list, so a caller may
    // delete the thumbnails while it walks through it.
    for (View* v : menuBackView_->subviews())
        if (auto* thumbnail = qobject_cast<SingleMenuView*>(v))
            views.append(thumbnail);
    return views;
}

// Only adds thumbnails. A caller that reloads the strip has to delete the old ones first, as
// dvdMenuModeChanged does.
void ExportWndController::loadMenuView()
{
    window();
    if (!menuBackView_ || !dvdLibSource_)
        return;
    const int aspect = dvdZoomType_();
    const auto& menus = dvdLibSource_->menus();
    int n = 0;
    for (const auto& menu : menus) {
        if (!menu || menu->aspectType() != aspect)
            continue;
        // n counts only the menus that fit the aspect, so the row has no gaps: the thumbnails
        // start at 5, 130 and 255, each 120 wide with 5 between them.
        auto* thumbnail = new SingleMenuView(makeRect(5 + 125.0 * n, 0, 120, 90));
        thumbnail->setObjectName(QStringLiteral("menuItem%1").arg(n));
        thumbnail->setToolTip(menu->name());
        thumbnail->setDelegate(this);
        thumbnail->setDvdMenu(menu);
        menuBackView_->addSubview(thumbnail);
        ++n;
    }
    const Size strip = menuBackView_->frame().size;
    // The width counts half of the whole library as belonging to one aspect: 20 menus give 5 + 125
    // * 10 = 1255. The scroll view needs it to know how far to scroll.
    menuBackView_->setFrameSize(makeSize(5 + 125.0 * double(menus.size() / 2), strip.height));
}

void ExportWndController::dvdMenuModeChanged(QObject*)
{
    window();
    for (SingleMenuView* thumbnail : menuViews())
        delete thumbnail;
    loadMenuView();
    if (!m_chooseDVDMenu)
        return;
    const int aspect = dvdZoomType_();
    // The stored menu still belongs to the old aspect. Its counterpart in the new one is found by
    // name, so the choice survives the switch if both aspects have a menu of that name.
    const QString name = m_chooseDVDMenu->name();
    for (SingleMenuView* thumbnail : menuViews()) {
        const auto menu = thumbnail->dvdMenu();
        if (menu && menu->aspectType() == aspect && menu->name() == name) {
            thumbnail->chooseTheItem();
            break;
        }
    }
}

// ---- Actions ----

QString ExportWndController::fileNameProblem(const QString& name)
{
    bool control = false;
    for (QChar c : name)
        control = control || c.unicode() < 0x20 || c.unicode() == 0x7f;
    // Trimmed for the two dot names only, so " .. " is refused as well.
    const QString trimmed = name.trimmed();
    if (control || !ToolControl::isAvailable(name) || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        return QStringLiteral("The name \u201c%1\u201d cannot be used as a file name.").arg(name);
    // Room for the extension and a number within the file system's 255 bytes.
    if (name.toUtf8().size() > 200)
        return QStringLiteral("The name \u201c%1\u201d is too long.").arg(name);
    return {};
}

bool ExportWndController::checkFileName(const QString& name)
{
    const QString problem = fileNameProblem(name);
    if (problem.isEmpty())
        return true;
    // Tells the user in place, so callers need only stop when the answer is false.
    AlertPanel::run(
        problem,
        QStringLiteral("A name may not hold \u201c/\u201d, \u201c\\\u201d, \u201c:\u201d or control characters, "
                       "be \u201c.\u201d or \u201c..\u201d, or be longer than 200 bytes."),
        QStringLiteral("OK"));
    return false;
}

void ExportWndController::share(QObject*)
{
    window();
    // Blank names are handled differently: a DVD quietly gets the default names, while a movie
    // export stops and asks for one.
    if (m_shareType == KindDVD) {
        // The movie name sits on the hidden movie panel: it never blocks a DVD.
        if (edtVideoName_ && edtVideoName_->text().trimmed().isEmpty())
            edtVideoName_->setText(defaultMovieName());
        if (edtDVDName_ && edtDVDName_->text().trimmed().isEmpty())
            edtDVDName_->setText(defaultDVDName());
        if (!checkFileName(dvdName_()))
            return;
        // Blocks a burn the burner is not ready for, even if the request did not come from the
        // Share button. Output to a file needs no disc and passes.
        if (saveDVDType_() == OutputBurn && !m_canBurn)
            return;
    } else {
        const QString name = edtVideoName_ ? edtVideoName_->text() : QString();
        if (name.trimmed().isEmpty()) {
            AlertPanel::run(QStringLiteral("Please input video name ."), QString(), QStringLiteral("OK"));
            return;
        }
        if (!checkFileName(name))
            return;
    }
    // Used here only to close the window and end the modal session. That comes before
    // startConverting, so the conversion does not begin inside the modal session.
    cancel();
    startConverting();
}

// The common way out for Cancel, Escape and a successful share. Closing alone would leave the
// modal session running.
void ExportWndController::cancel(QObject*)
{
    close();
    ModalSession::stopModal();
}

void ExportWndController::chooseVideoFormat(QObject*)
{
    flushResolution();
}

void ExportWndController::openPath(QObject*)
{
    Workspace::revealFile(moviePath());
}

void ExportWndController::openDVDOutputDir(QObject*)
{
    Workspace::revealFile(dvdPath());
}

void ExportWndController::changePath(QObject*)
{
    FilePanelOptions options;
    options.prompt = QStringLiteral("Select");
    options.directory = moviePath();
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    options.allowsMultipleSelection = false;
    options.resolvesAliases = true;
    options.canCreateDirectories = true;
    // The answer arrives later, when the controller may be gone. The guarded pointer is null by
    // then, and the callback returns before touching any member.
    QPointer<ExportWndController> self(this);
    OpenPanel::beginSheet(window(), options, [self](std::optional<QStringList> paths) {
        // No value or an empty list means there is no new folder, and the old one stays.
        if (!self || !paths || paths->isEmpty())
            return;
        self->m_moviePath = paths->first();
        showPath(self->lblSavePath_, self->m_moviePath);
    });
}

void ExportWndController::changeDVDOuputDir(QObject*)
{
    FilePanelOptions options;
    options.title = QStringLiteral("Choose Directory");
    options.prompt = QStringLiteral("Choose");
    options.directory = dvdPath();
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    options.allowsMultipleSelection = false;
    options.resolvesAliases = true;
    options.canCreateDirectories = false;
    QPointer<ExportWndController> self(this);
    OpenPanel::beginSheet(window(), options, [self](std::optional<QStringList> paths) {
        if (!self || !paths || paths->isEmpty())
            return;
        // Multiple selection is off, so the last path is also the only one.
        self->m_dvdPath = paths->last();
        showPath(self->lblSaveDVDPath_, self->m_dvdPath);
        // Sets the panel, the status text and Share again for the current output type.
        self->burnTypeChanged();
    });
}

void ExportWndController::burnTypeChanged(QObject*)
{
    window();
    if (saveDVDType_() != OutputBurn) {
        if (burnISOView_)
            burnISOView_->show();
        if (burnDVDView_)
            burnDVDView_->hide();
        // A file needs neither drive nor disc, so Share is allowed without asking the burner.
        setCanBurn(true);
        setStatusString(QStringLiteral("Ready to burn"));
    } else {
        if (burnDVDView_)
            burnDVDView_->show();
        if (burnISOView_)
            burnISOView_->hide();
        // Back on the burner, the permission given for a file no longer holds; the disc is checked
        // afresh.
        updateDVDBurnStatus();
    }
}

void ExportWndController::dvdDeviceChanged(QObject*)
{
    window();
    // The list already shows the new row; this call passes it on to the burner. It must come
    // before the status check, which asks about the burner's current device.
    if (popDeviceName_)
        selectDVDDeviceWithIndex(popDeviceName_->currentIndex());
    updateDVDBurnStatus();
}

void ExportWndController::chooseHaveDVDMenu(QObject*)
{
    // Reads the check box itself, and moves only the window's bottom edge, so the title strip
    // stays where it is on the screen.
    flushDVDMenuShow();
}
