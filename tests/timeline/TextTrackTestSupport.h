#pragma once
// The text-track tests' fixture: a track on the fake main window's time axis (1 s = 10 px from
// x = 4), its view 1200 x 40 and shown, and helpers that place items at chosen frames.
#include "TimelineTestSupport.h"

#include "support/fakes/FakeMainWnd.h"
#include "timeline/TextItemModel.h"
#include "timeline/TextLineViewController.h"

#include <gtest/gtest.h>

namespace texttest {

class TextTrackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        track.setDelegate(&mainWnd);
        track.view()->resize(1200, 40);
        track.view()->show();
    }
    void TearDown() override { track.clearAllData(); }

    // Items at the (x, width) spans, in track order, then the layout pass.
    std::vector<std::shared_ptr<TextItemModel>> place(const std::vector<std::pair<double, double>>& spans)
    {
        const std::size_t first = track.model().aryTextItems().size();
        for (std::size_t i = 0; i < spans.size(); ++i)
            track.addTextItemInPoint(1e6f, {}); // past every item: appended
        const auto& items = track.model().aryTextItems();
        for (std::size_t i = 0; i < spans.size(); ++i) {
            Rect f = items[first + i]->frame();
            f.origin.x = spans[i].first;
            f.size.width = spans[i].second;
            items[first + i]->setFrame(f);
        }
        track.refreshTextItemPoint();
        return track.model().aryTextItems();
    }

    timelinetest::FolderScope folders;
    fakes::FakeMainWnd mainWnd;
    TextLineViewController track;
};

inline std::vector<double> xs(const std::vector<std::shared_ptr<TextItemModel>>& items)
{
    std::vector<double> out;
    for (const auto& item : items)
        out.push_back(item->frame().origin.x);
    return out;
}

} // namespace texttest
