/*
 * Ties a music item, an audio player and the editor's controls together. Starting an edit loads
 * the item into the controls and opens its file; from then on a change to a trim, a fade or the
 * volume ends in flushAudioEditDate, which copies the controls into the item and the item's values
 * into the player. The player reports back through playTimeForAudio, which moves the play head and
 * ends a preview at the right trim. The bar holds trims as rates and the item holds seconds, with
 * m_length converting between them; while it is 0, trims, write-back and starting playback do
 * nothing.
 */
#include "editors/AudioEditViewController.h"

#include "appkit/PopUpButton.h"
#include "appkit/Slider.h"
#include "appkit/ViewRegistry.h"
#include "editors/AudioEditArtwork.h"
#include "editors/EditorViews.h"
#include "editors/NormalDisplayView.h"
#include "render/gallery/QuartzPreviewController.h"
#include "editors/ViewControllerCommon.h"
#include "foundation/Color.h"
#include "model/ToolControl.h"
#include "render/AudioPlayControl.h"
#include "timeline/MusicItemModel.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <mutex>

namespace {

void registerAudioEditViews()
{
    // Each controller's constructor comes through here; the flag keeps a second controller from
    // registering the class again.
    static std::once_flag once;
    std::call_once(once, [] { ViewRegistry::registerView<AudioTrimEditView>(QStringLiteral("AudioTrimEditView")); });
}

// MM:SS of a time truncated to whole seconds; what is not a number shows as 0. Rates are
// 32-bit floats: a hair of slack keeps 0.9 of 10 s from showing as 8 s.
QString timeText(double seconds)
{
    // The clamp comes before the cast because converting a double outside the integer's range is
    // undefined.
    const double whole = std::isfinite(seconds) ? std::clamp(std::floor(seconds + 1e-4), -1e9, 1e9) : 0.0;
    return ToolControl::getTimeStringForMin(qint64(whole));
}

// 100 x the gain, truncated. A hair of slack keeps a typed 29 % from showing as 28 % after the
// round trip through 0.29.
int percentOf(double gain)
{
    return int(std::floor(gain * 100 + 1e-6));
}

QString percentText(double gain)
{
    return QStringLiteral("%1%").arg(percentOf(gain));
}

} // namespace

AudioEditViewController::AudioEditViewController(QObject* parent)
    : ViewController(QStringLiteral("AudioEditViewController"), parent),
      m_audioPlayControl(std::make_unique<AudioPlayControl>())
{
    registerEditorViews();
    registerAudioEditViews();
    m_audioPlayControl->setDelegate(this);
}

AudioEditViewController::~AudioEditViewController()
{
    // The player is a member and outlives this body, so it is detached first and cannot call into
    // a controller that is being torn down.
    m_audioPlayControl->setDelegate(nullptr);
    // The controls call back into the controller; they go with it.
    if (isViewLoaded())
        delete view();
}

void AudioEditViewController::awakeFromNib()
{
    View* root = view();
    QuartzPreviewController::adoptLayoutFrames(root);
    if (auto* background = outlet<NormalDisplayView>(QStringLiteral("vBackgroundView"))) {
        background->setEnumContentType(0);
        background->setClDisplayColor(colorWithRGBA(0.16, 0.16, 0.16, 1));
        background->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    }
    if (AudioTrimEditView* bar = audioTrimEditView_()) {
        bar->setDelegate(this);
        // The controls around it keep their distance to the top; so does the bar.
        bar->setAutoresizingMask(ViewMinYMargin);
    }
    // Items are added in order from 0, so an item's index is its number of seconds. Loading and
    // write-back both rely on this and use the index as the fade time.
    for (int i = 0; i <= kMaximumFadeSeconds; ++i) {
        const QString title = QStringLiteral("%1S").arg(i);
        popFadeInTime_()->addItemWithTitle(title, i);
        popFadeOutTime_()->addItemWithTitle(title, i);
    }
    popFadeInTime_()->setAction([this] { fadeIn(); });
    popFadeOutTime_()->setAction([this] { fadeOut(); });
    // The slider holds a gain, not per cent: 2 is 200 %.
    sldVolume_()->setMinValue(0);
    sldVolume_()->setMaxValue(2);
    sldVolume_()->setAction([this] { changeVolume(); });
    editVolume_()->setDelegate(this);
    connect(btnPlay_(), &QPushButton::clicked, this, [this] { playAudio(); });
    connect(btnPreview_(), &QPushButton::clicked, this, [this] { previewAudio(); });
    connect(btnLeftTrim_(), &QPushButton::clicked, this, [this] { leftTrim(); });
    connect(btnRightTrim_(), &QPushButton::clicked, this, [this] { rightTrim(); });
    connect(btnDone_(), &QPushButton::clicked, this, [this] { done(); });
    btnLeftTrim_()->setToolTip(QStringLiteral("Set the left trim at the play head"));
    btnRightTrim_()->setToolTip(QStringLiteral("Set the right trim at the play head"));
    setPlayButtonImage(QStringLiteral("Play.png"));
    // Hidden also means that no edit is running: endAudioEdit returns at once in that state.
    root->hide();
}

float AudioEditViewController::audioLength() const
{
    return m_length;
}

void AudioEditViewController::startAudioEditWithItem(const std::shared_ptr<MusicItemModel>& item, QWidget* itemView)
{
    // Called for its side effect: the layout must be loaded before setEditAudioItem reaches for
    // the outlets.
    view();
    m_itemView = itemView;
    setEditAudioItem(item);
    view()->show();
}

void AudioEditViewController::endAudioEdit()
{
    if (!isViewLoaded() || view()->isHidden())
        return;
    // Hiding comes first, so a delegate that calls endAudioEdit again from changeTheProject gets
    // no second round.
    view()->hide();
    if (m_delegate)
        m_delegate->changeTheProject();
    playEndForAudio();
    if (m_itemView)
        m_itemView->update();
    m_currentEditAudioItem.reset();
    m_itemView = nullptr;
}

double AudioEditViewController::trimGap() const
{
    // A 1.5 s file gives a gap of 1.5 s, which forces the trims to its two ends.
    return std::min(kMinimumTrimGap, double(m_length));
}

float AudioEditViewController::rateOfSeconds(float seconds, float fallback) const
{
    if (!hasLength())
        return fallback;
    const double rate = double(seconds) / double(m_length);
    // Tested before the clamp, since clamp lets a NaN through. In a 20 s file, 5 s gives 0.25 and
    // 30 s gives 1.
    if (!std::isfinite(rate))
        return fallback;
    return float(std::clamp(rate, 0.0, 1.0));
}

void AudioEditViewController::setEditAudioItem(const std::shared_ptr<MusicItemModel>& item)
{
    m_currentEditAudioItem = item;
    if (!item)
        return;
    m_isPreview = false;
    setPlayButtonImage(QStringLiteral("Play.png"));
    lblEditAudioName_()->setText(QFileInfo(item->audioPath()).fileName());

    // Stored fades and volume are outside input: the pop-ups and the slider keep to their range.
    const auto fadeIndex = [](PopUpButton* pop, float seconds) {
        // Limited as a double, before the cast to int: 3.7 s selects item 3 and 99 s selects item
        // 10.
        const double whole = std::isfinite(seconds) ? std::trunc(double(seconds)) : 0.0;
        return int(std::clamp(whole, 0.0, double(pop->numberOfItems() - 1)));
    };
    popFadeInTime_()->selectItemAtIndex(fadeIndex(popFadeInTime_(), item->fadeInTime_()));
    popFadeOutTime_()->selectItemAtIndex(fadeIndex(popFadeOutTime_(), item->fadeOutTime_()));
    const float volume = item->volumeValue();
    sldVolume_()->setDoubleValue(std::isfinite(volume) ? volume : 1.0);
    // The text is taken from the slider, not from the item, so it shows the value after the slider
    // has limited it.
    editVolume_()->setStringValue(percentText(sldVolume_()->doubleValue()));

    // Cleared first, so a file that fails to open does not inherit the previous item's length.
    m_length = 0;
    if (m_audioPlayControl->openFilePath(item->audioPath())) {
        const float length = m_audioPlayControl->audioLength();
        m_length = std::isfinite(length) && length > 0 ? length : 0;
    }
    setControlsEnabled(hasLength());
    AudioTrimEditView* bar = audioTrimEditView_();
    if (!hasLength()) {
        // Nothing to measure the trims against: show the name and leave the item as it is.
        bar->setLeftTrimRate_(0);
        bar->setRightTrimRate_(1);
        bar->setPlayRate_(0);
        lblLeftTrimTime_()->setText(timeText(0));
        lblRightTrimTime_()->setText(timeText(0));
        lblTrimAudiolength_()->setText(timeText(0));
        lblPlayTime_()->setText(timeText(0) + QLatin1Char('/') + timeText(0));
        return;
    }
    // Both rates are read before either setter runs, because each setter writes both trims back
    // into the item.
    const float left = rateOfSeconds(item->trimStart_(), 0);
    const float right = rateOfSeconds(item->trimEnd_(), 1);
    // Both go on the bar before the rule is applied, since each trim is measured against the other
    // one there. For trims at 12 s and 18 s of 20 s, a right trim of 0.5 left from an earlier item
    // would push the left one from 0.6 to 0.4.
    bar->setLeftTrimRate_(left);
    bar->setRightTrimRate_(right);
    // These calls also store the limited fades and volume in the item, so loading alone can change
    // it: a fade of 3.7 s becomes 3 s.
    setLeftTrim(left);
    setRightTrim(right);
    playTimeForAudio(0, m_length);
}

void AudioEditViewController::setControlsEnabled(bool enabled)
{
    // The Done button is not in the list, so the editor can still be closed when the file did not
    // open.
    for (QWidget* w : std::initializer_list<QWidget*>{btnPlay_(), btnPreview_(), btnLeftTrim_(), btnRightTrim_(),
                                                      popFadeInTime_(), popFadeOutTime_(), sldVolume_(), editVolume_()})
        w->setEnabled(enabled);
    audioTrimEditView_()->setCanBeEdit_(enabled);
}

void AudioEditViewController::showTrimLength()
{
    AudioTrimEditView* bar = audioTrimEditView_();
    lblTrimAudiolength_()->setText(timeText(double(m_length) * double(bar->rightTrimRate_() - bar->leftTrimRate_())));
}

void AudioEditViewController::setLeftTrim(float rate)
{
    applyTrimRule(true, rate);
}

void AudioEditViewController::setRightTrim(float rate)
{
    applyTrimRule(false, rate);
}

void AudioEditViewController::applyTrimRule(bool left, float rate)
{
    if (!hasLength() || !std::isfinite(rate))
        return;
    AudioTrimEditView* bar = audioTrimEditView_();
    const double length = m_length;
    // The other trim, and the side of it this one must keep to: the left trim stays the gap
    // before the right one, the right trim the gap after the left one.
    const double other = left ? bar->rightTrimRate_() : bar->leftTrimRate_();
    const double side = left ? -1 : 1;
    double r = rate;
    // With 20 s and the right trim at 0.5, a left trim asked for at 0.45 is only 1 s away, so it
    // moves to (10 - 2) / 20 = 0.4, which is 8 s.
    if ((r - other) * side * length < trimGap())
        r = (other * length + side * trimGap()) / length;
    // Needed when the other trim is itself within the gap of the file's end: a right trim at 1 s
    // of 20 s would send the left one to -0.05. During loading, the right trim is set next and
    // restores the gap.
    r = std::clamp(r, 0.0, 1.0);
    if (left) {
        bar->setLeftTrimRate_(float(r));
        lblLeftTrimTime_()->setText(timeText(double(bar->leftTrimRate_()) * length));
    } else {
        bar->setRightTrimRate_(float(r));
        lblRightTrimTime_()->setText(timeText(double(bar->rightTrimRate_()) * length));
    }
    showTrimLength();
    // Must follow the update of the bar, because the write-back reads both trims from there.
    flushAudioEditDate();
}

void AudioEditViewController::flushAudioEditDate()
{
    // The item is held weakly; if it was deleted during the edit, the change is dropped.
    const auto item = m_currentEditAudioItem.lock();
    if (!item || !hasLength())
        return;
    AudioTrimEditView* bar = audioTrimEditView_();
    item->setVolumeValue(float(sldVolume_()->doubleValue()));
    item->setTrimStart_(m_length * bar->leftTrimRate_());
    item->setTrimEnd_(m_length * bar->rightTrimRate_());
    // A negative index, meaning no selection, is stored as no fade.
    item->setFadeInTime_(float(std::max(0, popFadeInTime_()->indexOfSelectedItem())));
    item->setFadeOutTime_(float(std::max(0, popFadeOutTime_()->indexOfSelectedItem())));
    setAudioEditDatePlay(*item);
}

void AudioEditViewController::setAudioEditDatePlay(const MusicItemModel& item)
{
    m_audioPlayControl->setTrimLeftTime(item.trimStart_(), item.fadeInTime_(), item.trimEnd_(), item.fadeOutTime_(),
                                        item.volumeValue());
}

void AudioEditViewController::playTimeForAudio(float time, float length)
{
    const double n = length;
    // Uses the length the player reports, not m_length; at 0.1 s or less the rate stays 0 instead
    // of dividing by almost nothing.
    double rate = n > 0.1 ? double(time) / n : 0.0;
    if (!std::isfinite(rate))
        rate = 0;
    AudioTrimEditView* bar = audioTrimEditView_();
    bar->setPlayRate_(float(rate));
    lblPlayTime_()->setText(timeText(rate * n) + QLatin1Char('/') + timeText(n));
    // Only a preview stops at the right trim; ordinary playback runs past it. The comparison is
    // made in float, the type the bar stores.
    if (m_isPreview && float(rate) >= bar->rightTrimRate_())
        playEndForAudio();
}

void AudioEditViewController::playEndForAudio()
{
    // Cleared before the pause and the seek, so a time report they cause cannot lead back here
    // through playTimeForAudio.
    m_isPreview = false;
    m_audioPlayControl->pause();
    setPlayButtonImage(QStringLiteral("Play.png"));
    // Rewinds to the start of the file, not to the left trim.
    seekPlay(0);
}

void AudioEditViewController::seekPlay(float rate)
{
    if (!std::isfinite(rate))
        return;
    audioTrimEditView_()->setPlayRate_(rate);
    // A rate of 0.25 in a 20 s file seeks to 5 s; without a length the target is 0.
    m_audioPlayControl->setAudioPlayTime(rate * m_length);
}

void AudioEditViewController::playAudio()
{
    // The player's own state decides, so the button also pauses a running preview. Play continues
    // from the current position.
    if (m_audioPlayControl->isPlay()) {
        m_audioPlayControl->pause();
        m_isPreview = false; // Pause ends a preview too
        setPlayButtonImage(QStringLiteral("Play.png"));
    } else if (hasLength()) {
        m_isPreview = false;
        m_audioPlayControl->play();
        setPlayButtonImage(QStringLiteral("Pause.png"));
    }
}

void AudioEditViewController::previewAudio()
{
    const auto item = m_currentEditAudioItem.lock();
    if (!item || !hasLength())
        return;
    // Set before playback starts, so that the first time report is already checked against the
    // right trim. With trims at 8 s and 18 s of 20 s, playback starts at 8.1 s and ends once the
    // rate reaches 0.9.
    m_isPreview = true;
    m_audioPlayControl->setAudioPlayTime(item->trimStart_() + 0.1f);
    m_audioPlayControl->play();
    setPlayButtonImage(QStringLiteral("Pause.png"));
}

void AudioEditViewController::leftTrim()
{
    // The play head goes through the same gap rule as a drag: at 0.8 of 20 s, with the right trim
    // at 0.85, the left trim lands on 0.75.
    setLeftTrim(audioTrimEditView_()->playRate_());
}

void AudioEditViewController::rightTrim()
{
    setRightTrim(audioTrimEditView_()->playRate_());
}

void AudioEditViewController::fadeIn()
{
    // No value is passed on: the write-back reads both pop-ups itself.
    flushAudioEditDate();
}

void AudioEditViewController::fadeOut()
{
    flushAudioEditDate();
}

void AudioEditViewController::changeVolume()
{
    // The field only mirrors the slider; the write-back takes the volume from the slider.
    editVolume_()->setStringValue(percentText(sldVolume_()->doubleValue()));
    flushAudioEditDate();
}

void AudioEditViewController::controlTextDidEndEditing(TextField* field)
{
    if (field != editVolume_())
        return;
    // The number the text starts with, truncated; no number reads as 0.
    const double typed = std::trunc(ViewControllerCommon::leadingNumber(field->stringValue()));
    // 250 becomes 200, and anything below 1, negative numbers included, becomes 0. changeVolume
    // then rewrites the field, so a typed 150 reads 150% and the slider stands at 1.5.
    const double percent = typed >= 200 ? 200 : (typed < 1 ? 0 : typed);
    sldVolume_()->setDoubleValue(percent / 100);
    changeVolume();
}

void AudioEditViewController::done()
{
    // Does not close the editor itself; the delegate has to call endAudioEdit for that.
    if (m_delegate)
        m_delegate->audioEdit(nullptr);
}

void AudioEditViewController::setPlayButtonImage(const QString& name)
{
    // Recorded even when there is no button; the tool tip follows from the same name, so it names
    // what the next click does.
    m_playButtonImageName = name;
    if (QPushButton* button = btnPlay_()) {
        button->setIcon(QPixmap::fromImage(AudioEditArtwork::imageNamed(name)));
        button->setToolTip(name == QLatin1String("Pause.png") ? QStringLiteral("Pause") : QStringLiteral("Play"));
    }
}
