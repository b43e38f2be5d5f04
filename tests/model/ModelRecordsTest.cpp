// The small records: defaults, derived values, template input and their archives.
#include "ModelTestSupport.h"

#include "model/items/FilterItem.h"
#include "model/items/ImageCropItem.h"
#include "model/items/MaskItem.h"
#include "model/items/MotionItem.h"
#include "model/items/MotionStatusItem.h"
#include "model/items/SlideshowBGItem.h"
#include "model/items/SlideshowItem.h"
#include "model/items/TemplateItem.h"
#include "model/items/TextItem.h"
#include "model/items/TransitionItem.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace modeltest;

TEST(MotionItem, NewRecordHasCommittedAndEditorValuesAlike)
{
    MotionItem m;
    EXPECT_EQ(m.enumMotionType(), 0);
    EXPECT_TRUE(m.strMotionName().isNull());
    EXPECT_EQ(m.dMaxDuration(), 20);
    EXPECT_EQ(m.dDuration(), 5);
    EXPECT_EQ(m.dFadeInDuration(), 1);
    EXPECT_EQ(m.dFadeOutDuration(), 1);
    EXPECT_EQ(m.dMotionEndAt(), 5);
    EXPECT_EQ(m.dUIDuration(), 5);
    EXPECT_EQ(m.dUIFadeInDuration(), 1);
    EXPECT_EQ(m.dUIFadeOutDuration(), 1);
    EXPECT_EQ(m.dUIMotionEndAt(), 5);
}

// checkMotionInfo() reads the four editor values and writes the committed ones, each held by those
// settled before it. The rows fit this order: end-at is the smaller of end-at and duration,
// fade-in the smaller of fade-in and the held end-at, fade-out the smaller of fade-out and the
// held end-at minus the held fade-in. In the second row end-at stays 4 and fade-in 1.5, so a
// fade-out of 3 is cut to 4 - 1.5 = 2.5, although the duration is 10.
TEST(MotionItem, CheckMotionInfoCommitsTheEditorCopiesWithinEachOther)
{
    struct Case {
        double duration, endAt, fadeIn, fadeOut;
        double wantEndAt, wantFadeIn, wantFadeOut;
    };
    // The last row tells the two possible limits for fade-in apart: with a duration of 5 and an
    // end-at of -1 it becomes -1, so end-at is its limit, not the duration. Fade-out is then held
    // to -1 - (-1) = 0.
    const Case cases[] = {
        {5, 8, 6, 1, 5, 5, 0},        // end-at and ease-in held to the duration
        {10, 4, 1.5, 3, 4, 1.5, 2.5}, // ease-out held to what end-at leaves
        {6, 6, 1, 1, 6, 1, 1},        // nothing to hold
        {0, 3, 2, 2, 0, 0, 0},        // zero duration collapses everything
        {5, -1, 1, 1, -1, -1, 0},     // no lower bound: negative entries pass through
    };
    for (const Case& c : cases) {
        MotionItem m;
        m.setDUIDuration(c.duration);
        m.setDUIMotionEndAt(c.endAt);
        m.setDUIFadeInDuration(c.fadeIn);
        m.setDUIFadeOutDuration(c.fadeOut);
        m.checkMotionInfo();
        SCOPED_TRACE(testing::Message() << c.duration << " " << c.endAt << " " << c.fadeIn << " " << c.fadeOut);
        EXPECT_EQ(m.dDuration(), c.duration);
        EXPECT_DOUBLE_EQ(m.dMotionEndAt(), c.wantEndAt);
        EXPECT_DOUBLE_EQ(m.dFadeInDuration(), c.wantFadeIn);
        EXPECT_DOUBLE_EQ(m.dFadeOutDuration(), c.wantFadeOut);
        // The editor copies keep what was entered.
        EXPECT_EQ(m.dUIMotionEndAt(), c.endAt);
        EXPECT_EQ(m.dUIFadeInDuration(), c.fadeIn);
    }
}

// standardize() keeps name, type, maximum and duration, and rebuilds the rest: fade-in goes back
// to 1, while end-at and the editor duration follow the committed duration of 8.
// makeMotionCustom() changes the name and leaves the duration of 8, whereas makeMotionDownToUp()
// is a full preset that also puts maximum and duration back to 20 and 5.
TEST(MotionItem, StandardizeAndPresetsKeepWhatTheyShould)
{
    MotionItem m;
    m.setStrMotionName("Zoom.qtz");
    m.setEnumMotionType(3);
    m.setDMaxDuration(40);
    m.setDDuration(8);
    m.setDFadeInDuration(3);
    // The editor duration differs from the committed 8 here, so reading 8 from it after
    // standardize() proves which of the two is copied over the other.
    m.setDUIDuration(2);
    m.standardize();
    EXPECT_EQ(m.strMotionName(), "Zoom.qtz");
    EXPECT_EQ(m.enumMotionType(), 3);
    EXPECT_EQ(m.dMaxDuration(), 40);
    EXPECT_EQ(m.dDuration(), 8);
    EXPECT_EQ(m.dFadeInDuration(), 1);
    EXPECT_EQ(m.dMotionEndAt(), 8);
    EXPECT_EQ(m.dUIDuration(), 8);

    m.makeMotionCustom();
    EXPECT_EQ(m.strMotionName(), "Custom.qtz");
    EXPECT_EQ(m.dDuration(), 8);

    m.makeMotionDownToUp();
    EXPECT_EQ(m.strMotionName(), "DownToUp");
    EXPECT_EQ(m.dMaxDuration(), 20);
    EXPECT_EQ(m.dDuration(), 5);
    EXPECT_EQ(m.dMotionEndAt(), 5);
    EXPECT_EQ(m.dUIMotionEndAt(), 5);
}

// Template input, presets and standardize() run on one record, so each step also shows what it
// leaves of the one before. The rotation of 2 survives the template input and both presets, and
// standardize() then puts it back to 0.
TEST(MotionStatusItem, TemplateKeyFramesAndPresets)
{
    MotionStatusItem s;
    // The extra parentheses are needed: the preprocessor would otherwise split the braced list at
    // its commas and hand EXPECT_EQ too many arguments.
    EXPECT_EQ(s.sMotionStatusStart(), (_MotionStatus_{0, 0, 1}));
    EXPECT_EQ(s.sMotionStatusEnd(), (_MotionStatus_{0, 0, 1}));
    EXPECT_EQ(s.enumRotationDegree(), 0);

    s.setEnumRotationDegree(2);
    s.updateWithStartInfo({{"X", 0.2}, {"Y", -0.1}, {"Zoom", 0.8}}, {{"X", 0}, {"Y", 0}, {"Zoom", 1}});
    EXPECT_EQ(s.sMotionStatusStart(), (_MotionStatus_{0.2, -0.1, 0.8}));
    EXPECT_EQ(s.sMotionStatusEnd(), (_MotionStatus_{0, 0, 1}));
    EXPECT_EQ(s.enumRotationDegree(), 2);

    // A template without its numbers reads 0, a zoom of 0 included.
    s.updateWithStartInfo({}, {{"X", 1}});
    EXPECT_EQ(s.sMotionStatusStart(), (_MotionStatus_{0, 0, 0}));
    EXPECT_EQ(s.sMotionStatusEnd(), (_MotionStatus_{1, 0, 0}));

    // The preset runs from Y 1.95 to -1.95 with X 0 and zoom 1, and the opposite preset starts
    // where this one ends. The zoom of 0 left by the template input is overwritten too.
    s.makeMotionUpToDown();
    EXPECT_EQ(s.sMotionStatusStart(), (_MotionStatus_{0, 1.95, 1}));
    EXPECT_EQ(s.sMotionStatusEnd(), (_MotionStatus_{0, -1.95, 1}));
    s.makeMotionDownToUp();
    EXPECT_EQ(s.sMotionStatusStart(), (_MotionStatus_{0, -1.95, 1}));
    EXPECT_EQ(s.enumRotationDegree(), 2);

    s.standardize();
    EXPECT_EQ(s.sMotionStatusEnd(), (_MotionStatus_{0, 0, 1}));
    EXPECT_EQ(s.enumRotationDegree(), 0);
}

// Zero of either sign, both infinities and NaN are replaced by 1. The other ratios in the table
// come back unchanged, -1 included, so a caller cannot take the result to be positive. This
// matters for key frames from templates or archives, where a missing zoom reads 0.
TEST(MotionStatusItem, UnusableZoomRatiosCountAsOne)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double zoom, want;
    } cases[] = {{0, 1}, {-0.0, 1}, {inf, 1}, {-inf, 1}, {nan, 1}, {0.5, 0.5}, {2, 2}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(usableZoomRatio(c.zoom), c.want) << c.zoom;
}

// Rows are measured against the uncropped state of centre 0.5, 0.5 and size 1, 1. Departures up to
// 0.0005 are passed over and those from 0.0011 count, in either direction, so the tolerance lies
// between the two: a centre of 0.5004 is uncropped and 0.5011 is cropped.
TEST(ImageCropItem, CroppedOnlyBeyondTheTolerance)
{
    const struct {
        double cx, cy, w, h;
        bool cropped;
    } cases[] = {
        {0.5, 0.5, 1, 1, false},    {0.5004, 0.5, 1, 1, false},  {0.5011, 0.5, 1, 1, true},
        {0.5, 0.4995, 1, 1, false}, {0.5, 0.498, 1, 1, true},    {0.5, 0.5, 0.9995, 1, false},
        {0.5, 0.5, 1, 0.99, true},  {0.5, 0.5, 1.0011, 1, true}, {0.25, 0.5, 0.5, 1, true},
    };
    for (const auto& c : cases) {
        ImageCropItem crop;
        crop.setDCenterXRatio(c.cx);
        crop.setDCenterYRatio(c.cy);
        crop.setDWidthRatio(c.w);
        crop.setDHeightRatio(c.h);
        // The rotation and the cleared free-crop flag are present in the uncropped rows as well,
        // so neither makes a picture count as cropped.
        crop.setEnumRotationDegree(1);
        crop.setBIsFreeCroped(false);
        EXPECT_EQ(crop.isCropped(), c.cropped) << c.cx << " " << c.cy << " " << c.w << " " << c.h;
    }
    // The values lie exactly 0.5 apart, which binary floating point holds without rounding. A
    // tolerance of -0.5 accepts them, so its sign is dropped and the limit itself still counts as
    // equal; 0.4 rejects them.
    EXPECT_TRUE(ImageCropItem::compareFloat(1.0, 1.5, -0.5));
    EXPECT_FALSE(ImageCropItem::compareFloat(1.0, 1.5, 0.4));
}

// The crop area and the free-crop flag return to their defaults, but the rotation stays at 3,
// unlike in MotionStatusItem, whose standardize() clears its rotation to 0.
TEST(ImageCropItem, StandardizeKeepsTheRotation)
{
    ImageCropItem crop;
    EXPECT_TRUE(crop.bIsFreeCroped());
    crop.setEnumRotationDegree(3);
    crop.setDCenterXRatio(0.1);
    crop.setDWidthRatio(0.2);
    crop.setBIsFreeCroped(false);
    crop.standardize();
    EXPECT_EQ(crop.enumRotationDegree(), 3);
    EXPECT_EQ(crop.dCenterXRatio(), 0.5);
    EXPECT_EQ(crop.dWidthRatio(), 1);
    EXPECT_TRUE(crop.bIsFreeCroped());
    EXPECT_FALSE(crop.isCropped());
}

// There is no tolerance here, unlike in ImageCropItem: only exactly 0, 0, 1, 1 counts as unmasked,
// and a height of 0.9999 is already a mask. NaN is unequal to every number, so it counts as masked
// as well, and so does an area of size zero.
TEST(MaskItem, MaskedByExactComparison)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double x, y, w, h;
        bool masked;
    } cases[] = {{0, 0, 1, 1, false}, {0, 0, 1, 0.9999, true}, {0.1, 0, 1, 1, true},
                 {0, 0, 2, 1, true},  {nan, 0, 1, 1, true},    {0, 0, 0, 0, true}};
    for (const auto& c : cases) {
        MaskItem mask;
        mask.setDX(c.x);
        mask.setDY(c.y);
        mask.setDWidth(c.w);
        mask.setDHeight(c.h);
        EXPECT_EQ(mask.isMasked(), c.masked) << c.x << " " << c.y << " " << c.w << " " << c.h;
    }
    MaskItem mask;
    // The map has no Height, and the record then reports 0.0 for it, so an incomplete map gives a
    // mask of no height.
    mask.keepTheSameFrom({{"X", 0.1}, {"Y", 0.2}, {"Width", 0.3}});
    EXPECT_EQ(mask.makeInfoDictionary(), (QVariantMap{{"X", 0.1}, {"Y", 0.2}, {"Width", 0.3}, {"Height", 0.0}}));
}

TEST(FilterItem, IdentityOnlyAtTheDefaults)
{
    FilterItem f;
    EXPECT_TRUE(f.isIdentity());
    f.setDSaturation(1.2);
    EXPECT_FALSE(f.isIdentity());
    // Saturation goes back to 1 first, so that the brightness of -0.01 alone has to break the
    // identity.
    f.setDSaturation(1);
    f.setDBrightness(-0.01);
    EXPECT_FALSE(f.isIdentity());
}

TEST(TextRecords, Defaults)
{
    TextItem text;
    EXPECT_EQ(text.strContent(), "Text Here");
    EXPECT_EQ(text.strFontName(), "Lucida Grande");
    EXPECT_EQ(text.dFontSize(), 60);
    EXPECT_EQ(text.clFontColor(), QColor(Qt::white));
    EXPECT_EQ(TextItem::makePreviewInfoDictionary().value("Content").toString(), "Text");

    TemplateItem templ;
    EXPECT_TRUE(templ.strTemplateName().isNull());
    EXPECT_EQ(templ.dDuration(), 6);
    EXPECT_EQ(templ.dMoveInDuration(), 1);
    EXPECT_EQ(templ.dMoveOutDuration(), 1);
    templ.setDMoveInDuration(2.5);
    templ.setDDuration(9);
    templ.setStrTemplateName("Fly.qtz");
    // The move-in time goes back to 1 while duration and name are kept, the same split as in
    // MotionItem::standardize().
    templ.standardize();
    EXPECT_EQ(templ.dMoveInDuration(), 1);
    EXPECT_EQ(templ.dDuration(), 9);
    EXPECT_EQ(templ.strTemplateName(), "Fly.qtz");
}

TEST(SlideshowRecords, Defaults)
{
    SlideshowItem s;
    EXPECT_EQ(s.dDuration(), 5);
    EXPECT_EQ(s.dStandardDuration(), 5);
    EXPECT_EQ(s.dMaxDuration(), 20);
    EXPECT_EQ(s.dFirstRatio(), 1);
    EXPECT_EQ(s.dLastRatio(), 1);
    EXPECT_EQ(s.dVideoStartRatio(), 0.5);
    EXPECT_EQ(s.slideshowRenderInfoDic(),
              (QVariantMap{{"QuartzType", "QuartzType_Slideshow"}, {"QuartzName", QString()}}));

    SlideshowBGItem bg;
    EXPECT_EQ(bg.enumBackgroundType(), 0);
    EXPECT_EQ(bg.enumColorType(), 0);
    EXPECT_EQ(bg.clSingleColor(), QColor(Qt::black));
    EXPECT_EQ(bg.clGradientColorFrom(), QColor(Qt::yellow));
    EXPECT_EQ(bg.clGradientColorTo(), QColor(Qt::green));
    EXPECT_TRUE(bg.strImagePath().isNull());
    // A new segment's background is none, although its colours are set.
    EXPECT_TRUE(bg.backgroundImageOfSize({1280, 720}).isNull());
}

// ---- archives ----

TEST(RecordArchives, EveryFieldRoundTrips)
{
    // Each record below goes through roundTrip(), which archives the object and decodes a separate
    // one from the bytes. Where the tests above pin a default, the value set here differs from it,
    // so a lost field cannot pass by falling back. roundTrip() returns null on failure, hence the
    // ASSERT before each use; a failed ASSERT leaves the test, and the records after it are not
    // checked.
    auto transition = std::make_shared<TransitionItem>();
    transition->setStrTransitionName("Fade.qtz");
    transition->setDDuration(2.25);
    transition->setBBeUsed(false);
    auto t2 = roundTrip<TransitionItem>(transition);
    ASSERT_TRUE(t2);
    EXPECT_EQ(t2->strTransitionName(), "Fade.qtz");
    EXPECT_EQ(t2->dDuration(), 2.25);
    EXPECT_FALSE(t2->bBeUsed());

    // No two of the motion numbers are equal, and the editor values differ from their committed
    // partners (7 and 7.5, 6 and 6.5), so two keys that got mixed up would show.
    auto motion = std::make_shared<MotionItem>();
    motion->setEnumMotionType(4);
    motion->setStrMotionName("Pan.qtz");
    motion->setDMaxDuration(33);
    motion->setDDuration(7);
    motion->setDFadeInDuration(1.5);
    motion->setDFadeOutDuration(2.5);
    motion->setDMotionEndAt(6);
    motion->setDUIDuration(7.5);
    motion->setDUIFadeInDuration(1.25);
    motion->setDUIFadeOutDuration(2.75);
    motion->setDUIMotionEndAt(6.5);
    auto m2 = roundTrip<MotionItem>(motion);
    ASSERT_TRUE(m2);
    EXPECT_EQ(m2->enumMotionType(), 4);
    EXPECT_EQ(m2->strMotionName(), "Pan.qtz");
    EXPECT_EQ(m2->dMaxDuration(), 33);
    EXPECT_EQ(m2->dDuration(), 7);
    EXPECT_EQ(m2->dFadeInDuration(), 1.5);
    EXPECT_EQ(m2->dFadeOutDuration(), 2.5);
    EXPECT_EQ(m2->dMotionEndAt(), 6);
    EXPECT_EQ(m2->dUIDuration(), 7.5);
    EXPECT_EQ(m2->dUIFadeInDuration(), 1.25);
    EXPECT_EQ(m2->dUIFadeOutDuration(), 2.75);
    EXPECT_EQ(m2->dUIMotionEndAt(), 6.5);

    auto filter = std::make_shared<FilterItem>();
    filter->setDSaturation(0.5);
    filter->setDBrightness(0.25);
    filter->setDContrast(1.75);
    auto f2 = roundTrip<FilterItem>(filter);
    ASSERT_TRUE(f2);
    EXPECT_EQ(f2->dSaturation(), 0.5);
    EXPECT_EQ(f2->dBrightness(), 0.25);
    EXPECT_EQ(f2->dContrast(), 1.75);

    auto mask = std::make_shared<MaskItem>();
    mask->keepTheSameFrom({{"X", 0.1}, {"Y", 0.2}, {"Width", 0.3}, {"Height", 0.4}});
    auto k2 = roundTrip<MaskItem>(mask);
    ASSERT_TRUE(k2);
    EXPECT_EQ(k2->makeInfoDictionary(), mask->makeInfoDictionary());

    auto status = std::make_shared<MotionStatusItem>();
    status->setSMotionStatusStart({0.1, -0.2, 0.8});
    status->setSMotionStatusEnd({-0.3, 0.4, 1.2});
    status->setEnumRotationDegree(3);
    auto s2 = roundTrip<MotionStatusItem>(status);
    ASSERT_TRUE(s2);
    EXPECT_EQ(s2->sMotionStatusStart(), (_MotionStatus_{0.1, -0.2, 0.8}));
    EXPECT_EQ(s2->sMotionStatusEnd(), (_MotionStatus_{-0.3, 0.4, 1.2}));
    EXPECT_EQ(s2->enumRotationDegree(), 3);

    auto crop = std::make_shared<ImageCropItem>();
    crop->setEnumRotationDegree(1);
    crop->setDCenterXRatio(0.25);
    crop->setDCenterYRatio(0.75);
    crop->setDWidthRatio(0.5);
    crop->setDHeightRatio(0.4);
    crop->setBIsFreeCroped(false);
    auto c2 = roundTrip<ImageCropItem>(crop);
    ASSERT_TRUE(c2);
    EXPECT_EQ(c2->enumRotationDegree(), 1);
    EXPECT_EQ(c2->dCenterXRatio(), 0.25);
    EXPECT_EQ(c2->dCenterYRatio(), 0.75);
    EXPECT_EQ(c2->dWidthRatio(), 0.5);
    EXPECT_EQ(c2->dHeightRatio(), 0.4);
    EXPECT_FALSE(c2->bIsFreeCroped());

    auto slideshow = std::make_shared<SlideshowItem>();
    // NormalDuration fills the standard duration, and the later setDDuration(4) leaves that alone:
    // the decoded record has 4 beside a standard of 6. QuartzIndex arrives as strValidIndexsName.
    slideshow->updateWithTemplateInfo({{"QuartzName", "Album.qtz"},
                                       {"QuartzIndex", "AlbumIndex.qtz"},
                                       {"NormalDuration", 6.0},
                                       {"FirstRatio", 1.5},
                                       {"LastRatio", 2.0},
                                       {"VideoStartRatio", 0.25}});
    slideshow->setDMaxDuration(30);
    slideshow->setDDuration(4);
    auto sl2 = roundTrip<SlideshowItem>(slideshow);
    ASSERT_TRUE(sl2);
    EXPECT_EQ(sl2->strSlideshowName(), "Album.qtz");
    EXPECT_EQ(sl2->strValidIndexsName(), "AlbumIndex.qtz");
    EXPECT_EQ(sl2->dDuration(), 4);
    EXPECT_EQ(sl2->dStandardDuration(), 6);
    EXPECT_EQ(sl2->dMaxDuration(), 30);
    EXPECT_EQ(sl2->dFirstRatio(), 1.5);
    EXPECT_EQ(sl2->dLastRatio(), 2);
    EXPECT_EQ(sl2->dVideoStartRatio(), 0.25);

    auto bg = std::make_shared<SlideshowBGItem>();
    bg->setEnumBackgroundType(1);
    bg->setEnumColorType(2);
    bg->setClSingleColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f));
    bg->setClGradientColorFrom(Qt::red);
    bg->setClGradientColorTo(Qt::blue);
    bg->setStrImagePath("/pictures/back.png");
    auto b2 = roundTrip<SlideshowBGItem>(bg);
    ASSERT_TRUE(b2);
    EXPECT_EQ(b2->enumBackgroundType(), 1);
    EXPECT_EQ(b2->enumColorType(), 2);
    // 0.6f and 0.8f are not exactly the doubles 0.6 and 0.8, so these channels are compared with a
    // margin.
    EXPECT_NEAR(b2->clSingleColor().blueF(), 0.6, 1e-6);
    EXPECT_NEAR(b2->clSingleColor().alphaF(), 0.8, 1e-6);
    EXPECT_EQ(b2->clGradientColorFrom(), QColor(Qt::red));
    EXPECT_EQ(b2->clGradientColorTo(), QColor(Qt::blue));
    EXPECT_EQ(b2->strImagePath(), "/pictures/back.png");

    auto text = std::make_shared<TextItem>();
    text->setStrContent("Hello\nworld");
    text->setStrFontName("DejaVu Sans");
    text->setDFontSize(42.5);
    text->setClFontColor(Qt::red);
    auto x2 = roundTrip<TextItem>(text);
    ASSERT_TRUE(x2);
    EXPECT_EQ(x2->makeInfoDictionary(), text->makeInfoDictionary());

    auto templ = std::make_shared<TemplateItem>();
    templ->setStrTemplateName("Typewriter.qtz");
    templ->setDDuration(8);
    templ->setDMoveInDuration(0.5);
    templ->setDMoveOutDuration(1.5);
    auto p2 = roundTrip<TemplateItem>(templ);
    ASSERT_TRUE(p2);
    EXPECT_EQ(p2->strTemplateName(), "Typewriter.qtz");
    EXPECT_EQ(p2->dDuration(), 8);
    EXPECT_EQ(p2->dMoveInDuration(), 0.5);
    EXPECT_EQ(p2->dMoveOutDuration(), 1.5);
}

// decodeForeign() writes just the listed keys under the class name of a real record and decodes
// them as that record. A missing number reads 0, a missing flag false and a missing string empty,
// not what the constructor would set. Such a record can behave quite unlike a new one: the crop
// counts as cropped, the mask as masked and the filter as not the identity.
TEST(RecordArchives, AbsentKeysReadZeroNotTheDefaults)
{
    // Archives written by another version with some keys left out.
    auto transition = decodeForeign<TransitionItem>("TransitionItem", {{"TI_TransitionName", "Wipe.qtz"}});
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->strTransitionName(), "Wipe.qtz");
    EXPECT_EQ(transition->dDuration(), 0);
    EXPECT_FALSE(transition->bBeUsed());

    auto motion = decodeForeign<MotionItem>("MotionItem", {{"MI_WholeDuration", 4.0}});
    ASSERT_TRUE(motion);
    // The duration of 4 is not copied to the editor duration, which reads 0 for want of its own
    // key. Calling checkMotionInfo() on this record would commit that 0.
    EXPECT_EQ(motion->dDuration(), 4);
    EXPECT_EQ(motion->dMaxDuration(), 0);
    EXPECT_EQ(motion->dFadeInDuration(), 0);
    EXPECT_EQ(motion->dUIDuration(), 0);
    EXPECT_TRUE(motion->strMotionName().isEmpty());

    auto status = decodeForeign<MotionStatusItem>("MotionStatusItem", {{"MSI_StartXRatio", 0.5}});
    ASSERT_TRUE(status);
    // The zooms of 0 are kept as read; usableZoomRatio() is what turns them into 1 for its
    // callers.
    EXPECT_EQ(status->sMotionStatusStart(), (_MotionStatus_{0.5, 0, 0}));
    EXPECT_EQ(status->sMotionStatusEnd(), (_MotionStatus_{0, 0, 0}));

    auto crop = decodeForeign<ImageCropItem>("ImageCropItem", {});
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->dWidthRatio(), 0);
    EXPECT_FALSE(crop->bIsFreeCroped());
    EXPECT_TRUE(crop->isCropped());

    auto mask = decodeForeign<MaskItem>("MaskItem", {});
    ASSERT_TRUE(mask);
    EXPECT_TRUE(mask->isMasked());

    auto filter = decodeForeign<FilterItem>("FilterItem", {{"FI_Brightness", 0.0}});
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->dSaturation(), 0);
    EXPECT_FALSE(filter->isIdentity());

    auto slideshow = decodeForeign<SlideshowItem>("SlideshowItem", {});
    ASSERT_TRUE(slideshow);
    EXPECT_EQ(slideshow->dDuration(), 0);
    EXPECT_EQ(slideshow->dVideoStartRatio(), 0);

    // The background type reads 0, as in a new record, yet this record gives a picture and a new
    // one gives none; the colour type is 1 here and 0 there.
    auto bg = decodeForeign<SlideshowBGItem>("SlideshowBGItem", {{"SBG_ColorType", 1}});
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->enumColorType(), 1);
    EXPECT_FALSE(bg->clSingleColor().isValid());
    // A single colour that the archive lacks still gives a picture, not a crash.
    EXPECT_FALSE(bg->backgroundImageOfSize({16, 9}).isNull());

    auto text = decodeForeign<TextItem>("TextItem", {});
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->strContent().isEmpty());
    EXPECT_EQ(text->dFontSize(), 0);

    auto templ = decodeForeign<TemplateItem>("TemplateItem", {{"TI_Duration", 3.0}});
    ASSERT_TRUE(templ);
    EXPECT_EQ(templ->dDuration(), 3);
    EXPECT_EQ(templ->dMoveInDuration(), 0);
}

// A value of the wrong type is treated more strictly than a missing one: text under a numeric key
// makes the whole read fail, with a null record and a message, where leaving the key out would
// give a duration of 0.
TEST(RecordArchives, WrongValueTypesFailTheRead)
{
    QString error;
    auto transition = decodeForeign<TransitionItem>("TransitionItem", {{"TI_Duration", "three"}}, &error);
    EXPECT_FALSE(transition);
    EXPECT_FALSE(error.isEmpty());
}
