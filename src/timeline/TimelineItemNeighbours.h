#pragma once
// What a resizable timeline item (audio, text) asks of its track about its neighbours, with the
// answers of a track that does not answer (0: no limit), and the track's own answer from its
// ordered items: the x of the item before or after, -1 for the first or last.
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

} // namespace TimelineNeighbours
