#pragma once
// The built-in menus: every design in a 4:3 and a 16:9 form with equal names.
#include "halvern/DVDMenu.h"

#include <memory>
#include <vector>

class HalvernResource {
public:
    static HalvernResource& share();

    // The 4:3 forms first, then the 16:9 forms, designs in the same order.
    const std::vector<std::shared_ptr<DVDMenu>>& menus() const { return menus_; }

private:
    HalvernResource();
    std::vector<std::shared_ptr<DVDMenu>> menus_;
};
