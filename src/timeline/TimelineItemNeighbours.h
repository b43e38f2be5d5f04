#pragma once
// What a resizable timeline item (audio, text) asks of its track about its neighbours, with the
// answers of a track that does not answer (0: no limit), and the track's own answers from its
// ordered items: the x of the item before or after (-1 for the first or last), the span of the
// chosen items, and the re-ordering drop of the chosen items.
#include "foundation/Geometry.h"

#include <algorithm>
#include <memory>
#include <vector>

template <class Item>
class TimelineItemNeighbours {
public:
    virtual ~TimelineItemNeighbours() = default;
    virtual float getPreItemMixPointX(const Item& item)
    {
        (void)item;
        return 0;
    }
    virtual float getNextItemMixPointX(const Item& item)
    {
        (void)item;
        return 0;
    }
};

namespace TimelineNeighbours {

// The right edge of the item before, -1 for the first (or an item not in the list).
template <class Item>
float preItemMixPointX(const std::vector<std::shared_ptr<Item>>& order, const Item& item)
{
    const auto it = std::find_if(order.begin(), order.end(), [&](const auto& x) { return x.get() == &item; });
    if (it == order.end() || it == order.begin())
        return -1;
    const Rect f = (*(it - 1))->frame();
    return static_cast<float>(f.origin.x + f.size.width);
}

// The x of the item after, -1 for the last (or an item not in the list).
template <class Item>
float nextItemMixPointX(const std::vector<std::shared_ptr<Item>>& order, const Item& item)
{
    const auto it = std::find_if(order.begin(), order.end(), [&](const auto& x) { return x.get() == &item; });
    if (it == order.end() || it + 1 == order.end())
        return -1;
    return static_cast<float>((*(it + 1))->frame().origin.x);
}

// The span of the chosen items along x (lowest x to highest right edge), as high as the track;
// an empty span at 0 when nothing is chosen.
template <class Item>
Rect chosenSpan(const std::vector<std::shared_ptr<Item>>& chosen, double trackHeight)
{
    if (chosen.empty())
        return makeRect(0, 0, 0, trackHeight);
    double low = chosen.front()->frame().origin.x, high = low;
    for (const auto& item : chosen) {
        const Rect f = item->frame();
        low = std::min(low, f.origin.x);
        high = std::max(high, f.origin.x + f.size.width);
    }
    return makeRect(low, 0, high - low, trackHeight);
}

// A re-ordering drop: the chosen items, in track order, go in at the insertion index k (counted
// before anything moved); the first lands at x and the others keep their distance from it, so
// the group stays as it was dragged. The caller's layout pass then pushes what follows.
template <class Item>
void moveChosenItems(std::vector<std::shared_ptr<Item>>& order, const std::vector<std::shared_ptr<Item>>& chosen, int k,
                     double x)
{
    std::vector<std::shared_ptr<Item>> moving;
    for (const auto& item : order)
        if (std::find(chosen.begin(), chosen.end(), item) != chosen.end())
            moving.push_back(item);
    if (moving.empty())
        return;
    for (const auto& item : moving) {
        const int at = int(std::find(order.begin(), order.end(), item) - order.begin());
        if (at < k)
            --k;
        order.erase(order.begin() + at);
        k = std::clamp(k, 0, int(order.size()));
        order.insert(order.begin() + k, item);
        ++k;
    }
    const double dx = x - moving.front()->frame().origin.x;
    for (const auto& item : moving) {
        const Rect f = item->frame();
        item->setFrameOrigin(makePoint(f.origin.x + dx, f.origin.y));
    }
}

} // namespace TimelineNeighbours
