// Selection and editing: the tracks' choice reports with their debounce, the Edit toggle, delete,
// the choice of editors by the kind of choice, and the editors' callbacks.
#include "app/MainWndController.h"

#include "appkit/AlertPanel.h"
#include "editors/ItemEditViewController.h"
#include "editors/TextEditViewController.h"
#include "render/PlayControl.h"
#include "foundation/RunLoopTimer.h"
#include "library/UniversalMediaViewController.h"
#include "model/Globals.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "model/items/TextLineItem.h"
#include "render/PlayShowView.h"
#include "render/RenderController.h"
#include "timeline/MusicItemView.h"
#include "timeline/MusicLineViewController.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/TextLineViewController.h"

#include <QAbstractButton>

namespace {

// Template kinds of the library.
enum QuartzKind : int { KindSlideshow = 0, KindMotion = 1, KindSubtitle = 2, KindTransition = 3, KindText = 4 };

} // namespace

// Debounces the tracks' reports. Each call raises the count and queues a timer of its own, so the
// count is the number of timers still to fire, and only the last one acts. Three quick reports
// bring it to 3; the first two timers lower it to 2 and 1 and return, and the third reaches 0 and
// applies its type.
void MainWndController::chooseItemType(int type)
{
    ++chooseTimerCount_m;
    performAfterDelay(this, kChooseDebounceSeconds, [this, type] { chooseItemTypeTimer(type); });
}

void MainWndController::chooseItemTypeTimer(int type)
{
    --chooseTimerCount_m;
    if (chooseTimerCount_m >= 1)
        return;
    // A count below zero would let a later burst through too early, so it is put back to exactly
    // zero here.
    chooseTimerCount_m = 0;
    chooseItemType_m = type;
    // A new choice during editing moves the editors to it. The stop must come first: it empties
    // the current items, and startEditItem opens nothing for a kind whose current item is still
    // set. A negative type means no choice, so editing simply ends.
    if (isEditing_) {
        stopEditItem();
        if (type >= 0)
            startEditItem();
    }
}

// The Edit button's toggle, which audioEdit and doneInMotionCrop use as well. It works on the
// debounced chooseItemType_m, so a choice reported less than the debounce time ago does not count
// yet.
void MainWndController::editItem()
{
    if (vShowTime_)
        vShowTime_->makeFirstResponder();
    if (isEditing_) {
        stopEditItem();
    } else if (chooseItemType_m >= 0) {
        // While the preview plays, playMovie takes its pause branch, which also ends a voice-over
        // being recorded. The editors then open over a still picture.
        if (isPlaying())
            playMovie();
        startEditItem();
    } else {
        AlertPanel::run(kNoChoiceMessage, QString(), QStringLiteral("OK"));
    }
}

void MainWndController::deleteSelection()
{
    // Editing ends before the deletion, so the editors and the current item pointers no longer
    // hold the item that a track is about to remove.
    if (isEditing_)
        stopEditItem();
    // The first track with a choice deletes it.
    if (!photoLineViewController_->deleteChosenItem() && !textLineViewController_->deleteChosenItem()
        && !musicLineViewController_->deleteChosenItem())
        recordAudioLineViewController_->deleteChosenItem();
}

// Opens the editors that fit chooseItemType_m: 0 a slideshow segment, 1 a single photo's motion, 2
// a photo inside a segment, 3 a text item, 4 an audio item. The current item pointers must be
// empty on entry, as stopEditItem leaves them; a case whose pointer is still set opens nothing.
void MainWndController::startEditItem()
{
    vCtrlUniversalMediaViewController_->endDisplaying();
    switch (chooseItemType_m) {
    case 0: {
        const PhotoTemplateEntry entry = photoLineViewController_->getChoosePhotoTemplateData();
        if (entry.slideLineItem && !oCurrentSlideLineItem_) {
            oCurrentSlideLineItem_ = entry.slideLineItem;
            vCtrlItemEditViewController_->startEdittingSlideLineItem(oCurrentSlideLineItem_);
        }
        break;
    }
    case 1: {
        const PhotoTemplateEntry entry = photoLineViewController_->getChoosePhotoTemplateData();
        // A segment's entry can come back from the same getter, so the flag is tested as well as
        // the pointer before the motion editor is opened on it.
        if (entry.isSinglePhotoTemplate_ && entry.photoLineItem && !oCurrentPhotoLineItem_) {
            oCurrentPhotoLineItem_ = entry.photoLineItem;
            vCtrlItemEditViewController_->startEdittingPhotoLineItem(oCurrentPhotoLineItem_);
            vCtrlMotionCropViewController_->startEdittingMotionOn(oCurrentPhotoLineItem_);
        }
        break;
    }
    case 2: {
        // Same current pointer as kind 1, but the picture editor is started for the crop and not
        // for the motion. filterDidChange later asks that editor which of the two it is in.
        auto photo = photoLineViewController_->getChoosePhotoItemViewData();
        if (photo && !oCurrentPhotoLineItem_) {
            oCurrentPhotoLineItem_ = photo;
            vCtrlItemEditViewController_->startEdittingSlideshowPhoto(oCurrentPhotoLineItem_);
            vCtrlMotionCropViewController_->startEdittingCropOn(oCurrentPhotoLineItem_);
        }
        break;
    }
    case 3: {
        auto text = textLineViewController_->chooseTextItemData();
        if (text && !oCurrentTextLineItem_) {
            oCurrentTextLineItem_ = text;
            vCtrlItemEditViewController_->startEdittingTextLineItem(oCurrentTextLineItem_);
            vCtrlTextEditViewController_->startEdittingTextLineItem(oCurrentTextLineItem_);
            // The box is dragged over the picture at the middle of the item's span.
            const float middle = textLineViewController_->getChooseTextItemMiddleTime();
            vCtrlTextEditViewController_->updateBackgroundImage(playControl_->getImageForTime(middle));
        }
        break;
    }
    case 4: {
        MusicLineViewController* track = musicLineViewController_.get();
        std::shared_ptr<MusicItemModel> item = track->chooseMusicItem();
        // Kind 4 serves two tracks: the music track is asked first, then the recordings. The track
        // variable moves along with the search, because viewForItem below must be asked of the
        // track that supplied the item.
        if (!item) {
            track = recordAudioLineViewController_.get();
            item = track->chooseMusicItem();
        }
        if (item)
            audioEditViewController_->startAudioEditWithItem(item, track->viewForItem(item.get()));
        break;
    }
    default:
        break;
    }
    // Set whichever case ran, with or without an item found. The library has already been told to
    // end displaying, and the next toggle has to reach stopEditItem, which starts it again.
    setIsEditing_(true);
}

// Closes all editors whatever the kind, so callers need not know which ones are open. The current
// items are released only after the editors have ended, because
// itemEditViewControllerWillEndEditting reads them and does nothing once they are empty.
void MainWndController::stopEditItem()
{
    vCtrlItemEditViewController_->endEditting();
    vCtrlMotionCropViewController_->endEditting();
    vCtrlTextEditViewController_->endEditting();
    vCtrlUniversalMediaViewController_->startDisplaying();
    oCurrentPhotoLineItem_.reset();
    oCurrentSlideLineItem_.reset();
    oCurrentTextLineItem_.reset();
    audioEditViewController_->endAudioEdit();
    setIsEditing_(false);
}

// Reads chooseItemType_m, so the kind must be set before editing is switched on. Kind 1 with
// editing true hides the preview and kind 0 leaves it visible; with editing false it is shown for
// every kind.
void MainWndController::setIsEditing_(bool editing)
{
    // The editors drawn over the picture take the preview's place; a slideshow segment and an
    // audio item have none, so the preview stays.
    if (playShowView_)
        playShowView_->setVisible(!(editing && hasOnPictureEditor(chooseItemType_m)));
    isEditing_ = editing;
    setButtonImage(btnEdit_, editing ? QStringLiteral("EditImageDown.png") : QStringLiteral("EditImage.png"));
    if (btnEdit_)
        btnEdit_->setToolTip(editing ? QStringLiteral("Stop Edit") : QStringLiteral("Edit"));
}

bool MainWndController::hasOnPictureEditor(int kind) const
{
    // A photo's motion, a segment photo's crop and a text item's box are edited over the
    // picture; a slideshow segment and an audio item have no such editor.
    return kind == 1 || kind == 2 || kind == 3;
}

void MainWndController::displaySizeDidChange(const Size& size)
{
    // Only a size with both sides zero is dropped; 0 by 480 still goes through to the editors.
    if (size.width == 0 && size.height == 0)
        return;
    vCtrlItemEditViewController_->updateDisplaySize(size);
    vCtrlMotionCropViewController_->updateDisplaySize(size);
    vCtrlTextEditViewController_->updateDisplaySize(size);
}

// The editors' callbacks.

void MainWndController::updatePhotoMotionName(const QString& name)
{
    const auto info = oRenderController_->informationOfQuartzType(KindMotion, name);
    // All refusals come before the first end call, so an unknown name or an item that declines the
    // template leaves the open editors untouched.
    if (!info || !oCurrentPhotoLineItem_ || !oCurrentPhotoLineItem_->canAcceptInfoDic(*info))
        return;
    // The editors are closed around the change and reopened on the same item, so they read the new
    // motion from the start and do not keep values of the old one.
    vCtrlItemEditViewController_->endEdittingPhotoMotion();
    vCtrlMotionCropViewController_->endEditting();
    oCurrentPhotoLineItem_->updateTheInfoDic(*info);
    vCtrlItemEditViewController_->startEdittingPhotoMotion(oCurrentPhotoLineItem_);
    vCtrlMotionCropViewController_->startEdittingMotionOn(oCurrentPhotoLineItem_);
    vCtrlMotionCropViewController_->becomeStandardMotion();
}

void MainWndController::updateTextMotionName(const QString& name)
{
    // The cast of an empty pointer is empty too, so this one test covers both no current item and
    // an item that is not a text.
    auto text = std::dynamic_pointer_cast<PhotoLineItemText>(oCurrentPhotoLineItem_);
    if (!text)
        return;
    vCtrlItemEditViewController_->endEdittingTextMotion();
    vCtrlMotionCropViewController_->endEditting();
    // A name other than these two leaves the motion as it is, yet the editors below are still
    // reopened and set to the standard motion.
    if (name == QLatin1String("UpToDown"))
        text->makeMotionUpToDown();
    else if (name == QLatin1String("DownToUp"))
        text->makeMotionDownToUp();
    vCtrlItemEditViewController_->startEdittingTextMotion(oCurrentPhotoLineItem_);
    vCtrlMotionCropViewController_->startEdittingMotionOn(oCurrentPhotoLineItem_);
    vCtrlMotionCropViewController_->becomeStandardMotion();
}

void MainWndController::updateTransitionName(const QString& name)
{
    // A transition can belong to a photo or to a segment, so both current items are tried, each
    // with its own acceptance test. Only the transition part of the item editor is restarted; the
    // editor over the picture is left alone.
    const auto info = oRenderController_->informationOfQuartzType(KindTransition, name);
    if (!info)
        return;
    if (oCurrentPhotoLineItem_ && oCurrentPhotoLineItem_->canAcceptInfoDic(*info)) {
        vCtrlItemEditViewController_->endEdittingTransition();
        oCurrentPhotoLineItem_->updateTheInfoDic(*info);
        vCtrlItemEditViewController_->startEdittingPhotoLineItemTransition(oCurrentPhotoLineItem_);
    }
    if (oCurrentSlideLineItem_ && oCurrentSlideLineItem_->canAcceptInfoDic(*info)) {
        vCtrlItemEditViewController_->endEdittingTransition();
        oCurrentSlideLineItem_->updateTheInfoDic(*info);
        vCtrlItemEditViewController_->startEdittingSlideLineItemTransition(oCurrentSlideLineItem_);
    }
}

void MainWndController::filterDidChange()
{
    if (!oCurrentPhotoLineItem_)
        return;
    // Outside motion editing only images and videos have their crop content refreshed; other photo
    // items, such as a text, are passed over. In motion mode any current item is refreshed.
    if (vCtrlMotionCropViewController_->enumEditFunctionType() != MotionCropViewController::EditFunctionMotion) {
        if (std::dynamic_pointer_cast<PhotoLineItemImage>(oCurrentPhotoLineItem_)
            || std::dynamic_pointer_cast<PhotoLineItemVideo>(oCurrentPhotoLineItem_))
            vCtrlMotionCropViewController_->updateCropContentOf(oCurrentPhotoLineItem_);
    } else {
        vCtrlMotionCropViewController_->updateMotionContentOf(oCurrentPhotoLineItem_);
    }
}

void MainWndController::updateSlideshowName(const QString& name)
{
    // Follows the same steps as the other template callbacks: check, end the pane, change the
    // item, start the pane again.
    if (!oCurrentSlideLineItem_)
        return;
    const auto info = oRenderController_->informationOfQuartzType(KindSlideshow, name);
    if (!info || !oCurrentSlideLineItem_->canAcceptInfoDic(*info))
        return;
    vCtrlItemEditViewController_->endEdittingSlideshow();
    oCurrentSlideLineItem_->updateTheInfoDic(*info);
    vCtrlItemEditViewController_->startEdittingSlideshow(oCurrentSlideLineItem_);
}

void MainWndController::updatePhotoTextItem()
{
    if (std::dynamic_pointer_cast<PhotoLineItemText>(oCurrentPhotoLineItem_))
        vCtrlMotionCropViewController_->updateMotionContentOf(oCurrentPhotoLineItem_);
}

void MainWndController::didChangeToCustomStatus()
{
    vCtrlItemEditViewController_->becomeCustomMotion();
}

void MainWndController::previewMotionInMotionCrop()
{
    vCtrlItemEditViewController_->previewMotionInMotionCrop();
}

void MainWndController::doneInMotionCrop()
{
    // editItem is a toggle, so without this guard a call while nothing is edited would start
    // editing instead of ending it.
    if (isEditing_)
        editItem();
}

void MainWndController::updateNormalTextItem()
{
    if (oCurrentTextLineItem_)
        vCtrlTextEditViewController_->updateTextContent();
}

void MainWndController::audioEdit(QObject*)
{
    editItem();
}

void MainWndController::updateTemplateName(const QString& name)
{
    // Here the template belongs to a text item of the text track, unlike updateTextMotionName,
    // which changes a text held by the photo track.
    if (!oCurrentTextLineItem_)
        return;
    const auto info = oRenderController_->informationOfQuartzType(KindText, name);
    if (!info || !oCurrentTextLineItem_->canAcceptInfoDic(*info))
        return;
    vCtrlItemEditViewController_->endEdittingTemplate();
    oCurrentTextLineItem_->updateTheInfoDic(*info);
    vCtrlItemEditViewController_->startEdittingTemplate(oCurrentTextLineItem_);
}

void MainWndController::itemEditViewControllerWillEndEditting()
{
    // The item parameter is generic because photo and segment items are separate pointer types
    // that share only the call used here. The thumbnail is rendered anew from the item's present
    // transition settings.
    const auto refreshThumbnail = [this](const QVariantMap& info, auto& item) {
        item->updateTransitionThumbnail(CIImage::imageWithQImage(oRenderController_->thumbnailWithInformation(info)));
    };
    if (oCurrentPhotoLineItem_)
        refreshThumbnail(oCurrentPhotoLineItem_->transitionRenderInfoDic(), oCurrentPhotoLineItem_);
    if (oCurrentSlideLineItem_)
        refreshThumbnail(oCurrentSlideLineItem_->transitionRenderInfoDic(), oCurrentSlideLineItem_);
    // Passes the rate already in force, so the zoom keeps its value while the whole zoom update
    // runs again. An audio item sets none of the three pointers and so causes no update.
    if (oCurrentPhotoLineItem_ || oCurrentSlideLineItem_ || oCurrentTextLineItem_)
        changeSlideZoomValue(g_TimeLineRate);
}
