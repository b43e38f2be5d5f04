// The real window from end to end, as a person uses it: photos and a clip come in through the
// open panel with a text item at the playhead and a music file, the timeline plays for two seconds with the playhead and the preview following,
// Save writes the project, the window closes, and the next start finds the same timeline.
#include "MainWndTestSupport.h"

#include "model/Globals.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemVideo.h"
#include "render/PlayControl.h"
#include "render/PlayShowView.h"
#include "timeline/PhotoItemModel.h"
#include "timeline/PhotoLineModel.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/PhotoTemplateModel.h"
#include "timeline/SliderBarViewController.h"
#include "timeline/MusicLineModel.h"
#include "timeline/MusicLineViewController.h"
#include "appkit/OpenPanel.h"
#include "timeline/TextItemModel.h"
#include "timeline/TextLineModel.h"
#include "timeline/TextLineViewController.h"
#include "model/items/TextItem.h"
#include "model/items/TextLineItem.h"

#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

using namespace mainwndtest;

namespace {

// What a person sees of the photo track: each entry's kind, file name and length.
struct EntryLook {
    QString kind;
    qint64 fileSize = 0;
    int durationMs = 0;
    bool operator==(const EntryLook&) const = default;
};

std::vector<EntryLook> look(const PhotoLineViewController& track)
{
    std::vector<EntryLook> entries;
    for (const auto& entry : track.model().aryTemplateItems()) {
        EntryLook e;
        e.durationMs = int(std::lround(entry->getDuration() * 1000));
        for (const auto& tile : entry->aryPhotoItems()) {
            if (auto photo = std::dynamic_pointer_cast<PhotoLineItemImage>(tile->photoLineItem())) {
                e.kind += QStringLiteral("photo");
                e.fileSize += QFileInfo(photo->strSourceImagePath()).size();
            } else if (auto clip = std::dynamic_pointer_cast<PhotoLineItemVideo>(tile->photoLineItem())) {
                e.kind += QStringLiteral("clip");
                e.fileSize += QFileInfo(clip->strVideoPath()).size();
            }
        }
        entries.push_back(e);
    }
    return entries;
}

// The text track's items: where each starts and ends, and what it says.
struct TextLook {
    int startMs = 0, endMs = 0;
    QString content;
    bool operator==(const TextLook&) const = default;
};

std::vector<TextLook> texts(const TextLineViewController& track)
{
    std::vector<TextLook> items;
    for (const auto& item : track.model().aryTextItems())
        items.push_back({int(std::lround(item->startTime_() * 1000)), int(std::lround(item->endTime_() * 1000)),
                         item->textLineItem()->oTextItem()->strContent()});
    return items;
}

// The music track's items: their span and the used part of their file.
struct AudioLook {
    int startMs = 0, endMs = 0, lengthMs = 0;
    qint64 fileSize = 0;
    bool operator==(const AudioLook&) const = default;
};

std::vector<AudioLook> audio(const MusicLineViewController& track)
{
    std::vector<AudioLook> items;
    for (const auto& item : track.model().aryMusicItems())
        items.push_back({int(std::lround(item->itemStartTime_() * 1000)), int(std::lround(item->itemEndTime_() * 1000)),
                         int(std::lround((item->trimEnd_() - item->trimStart_()) * 1000)),
                         QFileInfo(item->audioPath()).size()});
    return items;
}

TEST(MainWndEndToEnd, ImportPlaySaveCloseAndStartAgain)
{
    MainWndFixture fixture;
    MainWndController& wnd = fixture.launch();
    QStringList paths = fixture.writePhotos(3);
    paths << fixture.writeClip(QStringLiteral("clip.mp4"), 3);
    ASSERT_TRUE(fixture.importThroughPanel(paths, 4));
    const std::vector<EntryLook> before = look(*wnd.photoLineViewController());
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before[3].kind, QStringLiteral("clip"));
    for (const EntryLook& e : before)
        EXPECT_GT(e.fileSize, 0);
    // A text item at the playhead, two seconds in.
    wnd.playVideoOnPixel(wnd.getScalePixelForTime(2));
    wnd.addText();
    const std::vector<TextLook> textsBefore = texts(*wnd.textLineViewController());
    ASSERT_EQ(textsBefore.size(), 1u);
    EXPECT_NEAR(textsBefore[0].startMs, 2000, 100);
    // A music file after the music track's last item.
    {
        const QString song = fixture.writeTone(QStringLiteral("song.wav"), 6);
        FilePanelScript panels;
        panels.scriptPaths({song});
        wnd.importAudioItem();
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return wnd.musicLineViewController()->model().aryMusicItems().size() == 1; }, 10000));
    }
    const std::vector<AudioLook> musicBefore = audio(*wnd.musicLineViewController());
    EXPECT_NEAR(musicBefore[0].lengthMs, 6000, 50);

    // Two seconds of play from the start: the clock, the playhead and the preview follow.
    wnd.playVideoOnPixel(wnd.getScalePixelForTime(0));
    wnd.playMovie();
    ASSERT_TRUE(wnd.isPlaying());
    fixture.spin(2000);
    wnd.playMovie();
    EXPECT_FALSE(wnd.isPlaying());
    const float played = wnd.playControl()->playTime();
    // The clock runs on wall time: a busy machine may spin the loop a little longer.
    EXPECT_GE(played, 1.9);
    EXPECT_LT(played, 4.0);
    EXPECT_FLOAT_EQ(wnd.sliderBarViewController()->playPixel_(), wnd.getScalePixelForTime(played));
    EXPECT_FALSE(wnd.playShowView()->imageShow().isNull());

    // Save, close, start again.
    fixture.spin(300); // the import's change request has marked the project
    wnd.saveProject();
    EXPECT_FALSE(wnd.isDocumentEdited());
    const float length = wnd.getVideoLength();
    fixture.close();
    ASSERT_EQ(fixture.projectFolders().size(), 1);

    MainWndController& again = fixture.launch();
    EXPECT_EQ(look(*again.photoLineViewController()), before);
    EXPECT_EQ(texts(*again.textLineViewController()), textsBefore);
    EXPECT_EQ(audio(*again.musicLineViewController()), musicBefore);
    EXPECT_FLOAT_EQ(again.getVideoLength(), length);
}

} // namespace
