#pragma once
// The DVD project: its titles, its menu and the DVD's video settings.
#include "foundation/Geometry.h"
#include "halvern/DVDMenu.h"
#include "halvern/HalvernTitle.h"

#include <memory>
#include <vector>

class Halvern {
public:
    Halvern() = default;

    // The menu chosen for the disc, or none for a disc that starts its first title.
    void setCurrentMenu(std::shared_ptr<DVDMenu> menu) { currentMenu_ = std::move(menu); }
    const std::shared_ptr<DVDMenu>& currentMenu() const { return currentMenu_; }

    void setDvdBitrate(int kbitPerSecond) { dvdBitrate_ = kbitPerSecond; }
    int dvdBitrate() const { return dvdBitrate_; }
    // 0: 4:3, 1: 16:9.
    void setAspectType(int aspectType) { aspectType_ = aspectType; }
    int aspectType() const { return aspectType_; }
    // 0: NTSC (720 x 480 at 30000/1001), 1: PAL (720 x 576 at 25).
    void setFormat(int format) { format_ = format; }
    int format() const { return format_; }
    // The disc plays its titles again after the last one (without a menu).
    void setLoopVideo(bool loop) { loopVideo_ = loop; }
    bool loopVideo() const { return loopVideo_; }

    void setTitles(std::vector<std::shared_ptr<HalvernTitle>> titles) { titles_ = std::move(titles); }
    const std::vector<std::shared_ptr<HalvernTitle>>& titles() const { return titles_; }

    // Lays the current menu out for the titles: `menus` becomes one copy of it
    // whose items lead to the titles, or nothing without a current menu.
    void updateDVDMenu();
    const std::vector<std::shared_ptr<DVDMenu>>& menus() const { return menus_; }

    bool isPAL() const { return format_ != 0; }
    // The DVD's picture size in pixels.
    Size dvdVideoSize() const;
    // Height: the frame-rate time scale; width: one frame's duration in it.
    Size dvdVideoTimebase() const;

private:
    std::shared_ptr<DVDMenu> currentMenu_;
    std::vector<std::shared_ptr<DVDMenu>> menus_;
    std::vector<std::shared_ptr<HalvernTitle>> titles_;
    int dvdBitrate_ = 0;
    int aspectType_ = 0;
    int format_ = 0;
    bool loopVideo_ = false;
};
