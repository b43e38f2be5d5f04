/*
 * Rebuilds the project's menu list and derives picture size and frame duration from the PAL or
 * NTSC format.
 */
#include "halvern/Halvern.h"

void Halvern::updateDVDMenu()
{
    menus_.clear();
    for (const auto& title : titles_)
        if (title)
            title->setVideoSize(dvdVideoSize());
    if (!currentMenu_)
        return;
    // Titles go to a copy, so the chosen menu itself stays without them.
    auto menu = currentMenu_->copy();
    menu->setTitles(titles_);
    menus_.push_back(std::move(menu));
}

Size Halvern::dvdVideoSize() const
{
    return isPAL() ? makeSize(720, 576) : makeSize(720, 480);
}

Size Halvern::dvdVideoTimebase() const
{
    return isPAL() ? makeSize(1, 25) : makeSize(1001, 30000);
}
