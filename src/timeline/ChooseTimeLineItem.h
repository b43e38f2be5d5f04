#pragma once
// The choice protocol every timeline item follows: photo-track entries, the photo tiles of a
// slideshow entry, and later the audio and text items. An item observes
// "ChooseTimeLineItemViewDidChange" exactly while it is chosen; a newly chosen item posts it
// before it starts observing, so every item chosen elsewhere drops its choice and its own notice
// does not reach it. Containers (a track, a slideshow entry) keep their chosen items in a list
// and decide Cmd- and Shift-choices with the two helpers below.
//
// Threads: main thread only (the notification is delivered on the posting thread).
#include "foundation/NotificationCenter.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

inline const QString kChooseTimeLineItemViewDidChange = QStringLiteral("ChooseTimeLineItemViewDidChange");

// What a track reports to the main window as the kind of its choice.
enum ChooseItemType : int {
    ChooseItemTypeNone = -1,
    ChooseItemTypeSlideshow = 0,
    ChooseItemTypeSinglePhoto = 1,
    ChooseItemTypePhotoInSlideshow = 2,
    ChooseItemTypeText = 3,
    ChooseItemTypeAudio = 4,
};

// One item that can be chosen.
class ChoosableTimelineItem {
public:
    ChoosableTimelineItem() = default;
    virtual ~ChoosableTimelineItem() = default;
    ChoosableTimelineItem(const ChoosableTimelineItem&) = delete;
    ChoosableTimelineItem& operator=(const ChoosableTimelineItem&) = delete;

    bool isChoose_() const { return m_chosen; }
    bool isObservingChoice() const { return m_observer.isActive(); }

    // A plain click: an item not chosen becomes chosen, posts the notice, starts observing and
    // reports itself to its container. A click on a chosen item changes nothing, so a multiple
    // choice survives it.
    void chooseTheItem();
    // Sets the choice without posting or reporting (containers use it for Cmd and Shift).
    void onlyChooseTheItem(bool chosen);

protected:
    // The chosen state changed (redraw).
    virtual void choiceStateDidChange() {}
    // To the container: true when the item chose itself, false when another item's choice took
    // its choice away.
    virtual void reportChoiceToContainer(bool chosen) = 0;

private:
    void chooseDidChange();
    void setChosen(bool chosen);

    bool m_chosen = false;
    NotificationToken m_observer;
};

namespace TimelineChoice {

void postChoiceDidChange();

// Cmd-click in a container. With nothing chosen there yet the notice goes out first, so the
// choice elsewhere drops; then the item is toggled in the chosen list.
template <class Item>
void commandChoose(std::vector<std::shared_ptr<Item>>& chosen, const std::shared_ptr<Item>& item)
{
    if (!item)
        return;
    if (chosen.empty())
        postChoiceDidChange();
    const auto it = std::find(chosen.begin(), chosen.end(), item);
    if (it == chosen.end()) {
        item->onlyChooseTheItem(true);
        chosen.push_back(item);
    } else {
        item->onlyChooseTheItem(false);
        chosen.erase(it);
    }
}

// Shift-click in a container whose items stand in `order`: chooses the run from the first
// chosen item to the clicked one, both included, in position order.
template <class Item>
void shiftChoose(std::vector<std::shared_ptr<Item>>& chosen, const std::vector<std::shared_ptr<Item>>& order,
                 const std::shared_ptr<Item>& item)
{
    if (!item)
        return;
    if (chosen.empty()) {
        postChoiceDidChange();
        item->onlyChooseTheItem(true);
        chosen.push_back(item);
        return;
    }
    const auto indexOf = [&](const std::shared_ptr<Item>& x) -> std::ptrdiff_t {
        const auto it = std::find(order.begin(), order.end(), x);
        return it == order.end() ? -1 : it - order.begin();
    };
    const std::ptrdiff_t a = indexOf(chosen.front());
    const std::ptrdiff_t b = indexOf(item);
    if (a == b || a < 0 || b < 0)
        return;
    postChoiceDidChange();
    // The chosen items have dropped through their own handlers; anything the container has not
    // let go of yet goes now.
    for (const auto& c : chosen)
        c->onlyChooseTheItem(false);
    chosen.clear();
    for (std::ptrdiff_t i = std::min(a, b); i <= std::max(a, b); ++i) {
        order[static_cast<std::size_t>(i)]->onlyChooseTheItem(true);
        chosen.push_back(order[static_cast<std::size_t>(i)]);
    }
}

} // namespace TimelineChoice
