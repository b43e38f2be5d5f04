#pragma once
// The controller of the text track: captions laid over the picture. It owns the track's model
// (TextLineModel: items, layout, choice, project data) and the item views that show it, adds
// items at the playhead or where a text template is dropped, keeps the items' seconds and
// pixels in step with the timeline's time axis (asked of the main window), reports its choice
// and changes to the main window, and answers the text overlay as its TextTrackSource.
//
// Project data: saveAllDateIntoDic puts the track under "TextAryTextViewItems" of the project
// dictionary; readAllDateFromDic restores it from there (a missing key gives an empty track).
//
// Threads: everything runs on the main thread except getTextItemForAtTime, which the render
// thread calls for every preview and export frame; it answers from the snapshot published
// after the last change and never waits for the main thread.
#include "appkit/ViewController.h"
#include "model/services/MainWndServices.h"
#include "render/TimelineSources.h"
#include "timeline/TextLineBackView.h"
#include "timeline/TextLineModel.h"

#include <QPointer>
#include <memory>
#include <vector>

class TextItemView;

class TextLineViewController : public ViewController,
                               public TextTrackSource,
                               public TextItemDelegate,
                               public TextLineBackViewDelegate {
    Q_OBJECT
public:
    explicit TextLineViewController(QObject* parent = nullptr);
    ~TextLineViewController() override;

    // The main window (not owned); it answers what it implements, the defaults stand for the rest.
    void setDelegate(MainWndServices* delegate) { m_delegate = delegate; }
    MainWndServices* delegate() const { return m_delegate; }

    TextLineModel& model() { return m_model; }
    const TextLineModel& model() const { return m_model; }
    TextLineBackView* textLineBackView();
    // The view of an item, or null.
    TextItemView* viewForTextItem(const TextItemModel* item) const;

    // The main window's Add Text: a new item at the playhead with the second text template
    // (none when the store has no such template).
    void addTextHere();
    void addTextItemInPoint(float x, const QVariantMap& templateInfo) override;
    void dragTextItemsInsrtPointX(float x) override;

    // Layout and time.
    void refreshTextItemPoint() override;
    void refreshTextItemTime();
    void flushZoomValue();
    float getTextLinePixelLength() const { return m_model.getTextLinePixelLength(); }

    // The text overlay's side (any thread).
    TextItemEntry getTextItemForAtTime(float t) override { return m_model.getTextItemForAtTime(t); }

    // Choice and editing.
    void flushChooseItemType();
    std::shared_ptr<TextLineItem> chooseTextItemData() const { return m_model.chooseTextItemData(); }
    float getChooseTextItemMiddleTime() const { return m_model.getChooseTextItemMiddleTime(); }
    bool deleteChosenItem();

    // Project.
    void clearAllData();
    void saveAllDateIntoDic(QVariantMap& dictionary) const { m_model.saveAllDateIntoDic(dictionary); }
    void readAllDateFromDic(const QVariantMap& dictionary);

    // The items' side.
    void chooseTextItem(const std::shared_ptr<TextItemModel>& item) override;
    void textItemCommandChoose(const std::shared_ptr<TextItemModel>& item) override;
    void textItemShiftChoose(const std::shared_ptr<TextItemModel>& item) override;
    float getPreItemMixPointX(const TextItemModel& item) override { return m_model.getPreItemMixPointX(item); }
    float getNextItemMixPointX(const TextItemModel& item) override { return m_model.getNextItemMixPointX(item); }
    float getPreSumItemMixPointX() override { return m_model.getPreSumItemMixPointX(); }
    float getNextSumItemMixPointX() override { return m_model.getNextSumItemMixPointX(); }
    Rect getDragItemSumRect() override { return m_model.getDragItemSumRect(); }
    void moveChooseItemX(float dx) override { m_model.moveChooseItemX(dx); }
    float getViewDragImageLocal(const TextItemModel& item) override { return m_model.getViewDragImageLocal(item); }
    // The chosen items drawn side by side at 70 % opacity; null when their span is empty.
    QImage getDragImage() override;
    void changeTheProject() override;
    bool isEditing() override;
    void editISelectItem() override;
    void deleteSelectItem() override;

protected:
    void loadView() override;

private:
    // A view for every item of the model; views of items that left it go.
    void syncViews();
    void flushCursorRects();
    void becomeFirstResponder();

    TextLineModel m_model;
    MainWndServices* m_delegate = nullptr;
    // Children of the track's view, made and removed here only.
    std::vector<std::pair<const TextItemModel*, QPointer<TextItemView>>> m_views;
};
