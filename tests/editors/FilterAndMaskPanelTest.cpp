/*
 * Drives the filter and mask panels through the inspector, as a user would with sliders and typed
 * text, and checks three things together: what the controls show, what the photo's record stores
 * and, for filters, how often the delegate hears of it. Both fixtures show the inspector and start
 * editing a fresh photo, which connects the panel to that photo's record. Filter values pass
 * through a mapping between slider position and stored value, while the mask is stored as
 * fractions and shown in pixels of the output size. Tests that write to a record directly end
 * editing first and start it again, so that the panel loads the new values.
 */
#include "EditorsTestSupport.h"

#include "editors/FilterViewController.h"
#include "editors/MaskViewController.h"
#include "model/items/PhotoLineItemImage.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace editorstest;

namespace {

class FilterPanelTest : public ::testing::Test, protected InspectorFixture {
protected:
    void SetUp() override
    {
        show();
        inspector.startEdittingPhotoLineItem(photo);
        // Drops whatever was reported while editing started, so the counts cover only the test's
        // own actions.
        delegate.log.clear();
    }
    FilterViewController& panel() { return *inspector.vCtrlFilterViewController(); }
    std::shared_ptr<FilterItem> record() { return photo->oFilterItem(); }
    std::shared_ptr<PhotoLineItemImage> photo = makePhoto();
};

} // namespace

TEST_F(FilterPanelTest, SlidersWriteTheRecordAtOnceThroughTheMapping)
{
    struct Case {
        Slider* (FilterViewController::*slider)();
        double position;
        double (FilterItem::*field)() const;
        double stored;
    };
    // Contrast is stored as is up to 1 and three times as steeply above it: 1.5 gives 1 + 0.5 * 3
    // = 2.5. Brightness is the position less 1, and saturation is the position itself.
    const Case cases[] = {
        {&FilterViewController::sldContrast, 2, &FilterItem::dContrast, 4},
        {&FilterViewController::sldContrast, 1.5, &FilterItem::dContrast, 2.5},
        {&FilterViewController::sldContrast, 0.5, &FilterItem::dContrast, 0.5},
        {&FilterViewController::sldBrightness, 0, &FilterItem::dBrightness, -1},
        {&FilterViewController::sldBrightness, 2, &FilterItem::dBrightness, 1},
        {&FilterViewController::sldSaturation, 0.25, &FilterItem::dSaturation, 0.25},
    };
    for (const Case& c : cases) {
        delegate.log.clear();
        (panel().*c.slider)()->moveByUser(c.position);
        EXPECT_DOUBLE_EQ(((*record()).*c.field)(), c.stored) << "slider at " << c.position;
        EXPECT_EQ(delegate.log.calls(), QStringList{"filterDidChange"});
    }
    EXPECT_EQ(panel().edtSaturation()->stringValue(), QStringLiteral("25%"));
}

TEST_F(FilterPanelTest, StoredValuesShowThroughTheInverseMapping)
{
    inspector.endEditting();
    // The order is saturation, brightness, contrast. Going back, contrast 2.5 shows at 1 + 1.5 / 3
    // = 1.5 and brightness 0.25 at 1.25.
    record()->setValues({0.5, 0.25, 2.5});
    inspector.startEdittingPhotoLineItem(photo);
    EXPECT_DOUBLE_EQ(panel().sldContrast()->doubleValue(), 1.5);
    EXPECT_EQ(panel().edtContrast()->stringValue(), QStringLiteral("150%"));
    EXPECT_DOUBLE_EQ(panel().sldBrightness()->doubleValue(), 1.25);
    EXPECT_EQ(panel().edtBrightness()->stringValue(), QStringLiteral("125%"));
    EXPECT_EQ(panel().edtSaturation()->stringValue(), QStringLiteral("50%"));
}

TEST_F(FilterPanelTest, TypedFactorsAndPercentagesAreClampedAndInvalidTextRestored)
{
    struct Case {
        const char* typed;
        const char* shown;
        double saturation;
        bool reported;
    };
    // A percent sign divides by 100; a bare number is a factor, so "50" means 50 times and is cut
    // to the maximum of 2. A negative value is rejected like malformed text, not clamped to 0.
    const Case cases[] = {
        {"50%", "50%", 0.5, true},  {"0.5", "50%", 0.5, true},   {"50", "200%", 2, true},    {"250%", "200%", 2, true},
        {"5%x%", "100%", 1, false}, {"1.2.3", "100%", 1, false}, {"-20%", "100%", 1, false},
    };
    for (const Case& c : cases) {
        // Puts saturation back to 1, the value the rejected inputs must return to. The log is
        // cleared afterwards because a reset is itself reported.
        panel().resetArguments();
        delegate.log.clear();
        typeInto(panel().edtSaturation(), QString::fromUtf8(c.typed));
        EXPECT_EQ(panel().edtSaturation()->stringValue(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_DOUBLE_EQ(record()->dSaturation(), c.saturation) << c.typed;
        EXPECT_DOUBLE_EQ(panel().sldSaturation()->doubleValue(), c.saturation) << c.typed;
        EXPECT_EQ(delegate.log.count("filterDidChange"), c.reported ? 1 : 0) << c.typed;
    }
}

TEST_F(FilterPanelTest, ResetStoresTheIdentityWithOneReport)
{
    // Two values are moved off the identity, so a single report shows that the reset does not
    // announce them one by one.
    panel().sldContrast()->moveByUser(1.8);
    panel().sldBrightness()->moveByUser(0.3);
    delegate.log.clear();
    panel().resetArguments();
    EXPECT_TRUE(record()->isIdentity());
    EXPECT_EQ(delegate.log.calls(), QStringList{"filterDidChange"});
    // All three read 100% at the identity, brightness too: its stored 0 is slider position 1.
    for (TextField* f : {panel().edtSaturation(), panel().edtBrightness(), panel().edtContrast()})
        EXPECT_EQ(f->stringValue(), QStringLiteral("100%"));

    // An idle panel writes nothing.
    inspector.endEditting();
    panel().sldContrast()->moveByUser(2);
    EXPECT_TRUE(record()->isIdentity());
}

namespace {

class MaskPanelTest : public ::testing::Test, protected InspectorFixture {
protected:
    void SetUp() override
    {
        show();
        inspector.updateDisplaySize(makeSize(1280, 720));
        // The fractions are set before editing starts, because that is when the panel reads them.
        // At 1280 x 720 they come to 320, 180, 640 and 360 pixels.
        photo->oMaskItem()->keepTheSameFrom({{"X", 0.25}, {"Y", 0.25}, {"Width", 0.5}, {"Height", 0.5}});
        inspector.startEdittingPhotoLineItem(photo);
    }
    MaskViewController& panel() { return *inspector.vCtrlMaskViewController(); }
    QStringList fields()
    {
        return {panel().edtMaskX()->stringValue(), panel().edtMaskY()->stringValue(),
                panel().edtMaskWidth()->stringValue(), panel().edtMaskHeight()->stringValue()};
    }
    QVariantMap stored() { return photo->oMaskItem()->makeInfoDictionary(); }
    std::shared_ptr<PhotoLineItemImage> photo = makePhoto();
};

} // namespace

TEST_F(MaskPanelTest, ShowsPixelsOfTheOutputSizeAndFollowsItsChange)
{
    EXPECT_EQ(fields(), (QStringList{"320", "180", "640", "360"}));
    EXPECT_EQ(panel().tlkSourceSize()->text(), QStringLiteral("1280 x 720"));
    // Only the pixels are recomputed, as in 0.25 * 1920 = 480; the stored fractions stay and
    // editing goes on.
    inspector.updateDisplaySize(makeSize(1920, 1080));
    EXPECT_EQ(fields(), (QStringList{"480", "270", "960", "540"}));
    EXPECT_EQ(panel().tlkSourceSize()->text(), QStringLiteral("1920 x 1080"));
    EXPECT_TRUE(panel().isEditing());
    EXPECT_DOUBLE_EQ(stored().value("Width").toDouble(), 0.5);
}

TEST_F(MaskPanelTest, FieldEditsKeepTheRectangleInsideTheFrameAndWriteTheRecord)
{
    struct Case {
        TextField* (MaskViewController::*field)();
        const char* typed;
        QStringList shown;
    };
    // An edited position wins over the size: X 1000 trims the width to 1280 - 1000 = 280, and X
    // 5000 stops at 1280 with no width left. An edited size wins over the position: height 700
    // moves Y down to 720 - 700 = 20. Negative or malformed text brings the old value back.
    const Case cases[] = {
        {&MaskViewController::edtMaskX, "1000", {"1000", "180", "280", "360"}},
        {&MaskViewController::edtMaskX, "5000", {"1280", "180", "0", "360"}},
        {&MaskViewController::edtMaskWidth, "2000", {"0", "180", "1280", "360"}},
        {&MaskViewController::edtMaskHeight, "700", {"320", "20", "640", "700"}},
        {&MaskViewController::edtMaskY, "-5", {"320", "180", "640", "360"}},
        {&MaskViewController::edtMaskWidth, "12a", {"320", "180", "640", "360"}},
    };
    for (const Case& c : cases) {
        // Every case starts again from the centred half-size mask, so one edit cannot affect the
        // next.
        inspector.endEditting();
        photo->oMaskItem()->keepTheSameFrom({{"X", 0.25}, {"Y", 0.25}, {"Width", 0.5}, {"Height", 0.5}});
        inspector.startEdittingPhotoLineItem(photo);
        typeInto((panel().*c.field)(), QString::fromUtf8(c.typed));
        EXPECT_EQ(fields(), c.shown) << c.typed;
        const QVariantMap m = stored();
        // Multiplying the stored fractions by the output size must give back the pixels shown, so
        // the field and the record cannot drift apart.
        EXPECT_DOUBLE_EQ(m.value("X").toDouble() * 1280, c.shown[0].toDouble()) << c.typed;
        EXPECT_DOUBLE_EQ(m.value("Height").toDouble() * 720, c.shown[3].toDouble()) << c.typed;
    }
}

TEST_F(MaskPanelTest, ResetIsTheWholeFrameAndAZeroSizeWritesNothing)
{
    panel().resetArguments();
    EXPECT_EQ(fields(), (QStringList{"0", "0", "1280", "720"}));
    EXPECT_FALSE(photo->oMaskItem()->isMasked());

    // With no output size a pixel value has no fraction, so the typed 10 must leave the unmasked
    // record as the reset made it.
    inspector.updateDisplaySize(makeSize(0, 0));
    typeInto(panel().edtMaskX(), QStringLiteral("10"));
    EXPECT_FALSE(photo->oMaskItem()->isMasked()) << "nothing divides by a zero size";
}
