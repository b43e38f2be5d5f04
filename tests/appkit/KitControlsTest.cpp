/*
 * Checks the small controls against one shared rule: a change made by code alters the state
 * silently, while a change made by the user runs the action or tells the delegate. The tests count
 * or log those callbacks and drive the controls both ways, with setters on one side and simulated
 * keys, clicks or picks on the other. The colour chooser takes its answers from a script, which
 * has to be filled before the chooser is opened.
 */
#include "appkit/ColorWell.h"
#include "appkit/PopUpButton.h"
#include "appkit/RadioMatrix.h"
#include "appkit/Slider.h"
#include "appkit/TextField.h"

#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

TEST(KitSliderTest, KeepsDoublesAndClampsToItsRange)
{
    Slider slider;
    int actions = 0;
    slider.setAction([&] { ++actions; });
    slider.setMinValue(0.5);
    slider.setMaxValue(20);
    slider.setDoubleValue(12.34);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 12.34); // not rounded to a knob step
    slider.setDoubleValue(30);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 20);
    slider.setDoubleValue(-1);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.5);
    // NaN compares false with both limits, so a plain comparison clamp would let it through; the
    // value has to stay a number inside the range.
    slider.setDoubleValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.5);

    // Lowering the maximum pulls the value in; a maximum under the minimum becomes the minimum.
    slider.setDoubleValue(15);
    slider.setMaxValue(8);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 8);
    slider.setMaxValue(0.1);
    EXPECT_DOUBLE_EQ(slider.maxValue(), 0.5);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.5);
    EXPECT_EQ(actions, 0) << "only the user's moves run the action";

    // The range had collapsed to 0.5 alone, so it is widened again; otherwise the jump to the
    // maximum would change nothing.
    slider.setMaxValue(10);
    slider.triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(actions, 1);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 10);
}

namespace {

class FieldLog : public TextFieldDelegate {
public:
    QStringList calls;
    // Logs the text from before the editing, because the first change is what starts it and the
    // field may already hold the new text.
    void controlTextDidBeginEditing(TextField* f) override { calls << "begin:" + f->textBeforeEditing(); }
    void controlTextDidChange(TextField* f) override { calls << "change:" + f->stringValue(); }
    void controlTextDidEndEditing(TextField* f) override { calls << "end:" + f->stringValue(); }
};

} // namespace

TEST(KitTextFieldTest, EditingBeginsWithTheFirstChangeAndEndsOnceWhenCommitted)
{
    TextField field;
    FieldLog log;
    field.setDelegate(&log);
    field.setStringValue(QStringLiteral("5.0S"));
    EXPECT_TRUE(log.calls.isEmpty()) << "text set by code tells nobody";

    // With all selected, the first key replaces "5.0S", which gives "1" and then "12". The second
    // commit below finds no editing open and reports nothing.
    field.selectAll();
    QTest::keyClicks(&field, QStringLiteral("12"));
    EXPECT_TRUE(field.isEditing());
    field.commitEditing();
    field.commitEditing();
    EXPECT_EQ(log.calls, (QStringList{"begin:5.0S", "change:1", "change:12", "end:12"}));

    log.calls.clear();
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_TRUE(log.calls.isEmpty()) << "Return without an editing ends nothing";
    // The key is added after the committed "12", so the field holds "123" while begin reports
    // "12".
    QTest::keyClicks(&field, QStringLiteral("3"));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(log.calls, (QStringList{"begin:12", "change:123", "end:123"}));
}

TEST(KitPopUpButtonTest, TitlesValuesStylesAndHooks)
{
    PopUpButton popUp;
    popUp.addItemWithTitle(QStringLiteral("One"), QStringLiteral("value-1"));
    popUp.addItemWithTitle(QStringLiteral("Two"));
    int actions = 0, opened = 0, closed = 0;
    popUp.setAction([&] { ++actions; });
    popUp.setMenuWillOpen([&] { ++opened; });
    popUp.setMenuDidClose([&] { ++closed; });

    EXPECT_FALSE(popUp.selectItemWithTitle(QStringLiteral("Three")));
    EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
    // An unknown title is added as a third item and selected, whereas selectItemWithTitle refused
    // it; a known title is only selected.
    popUp.setTitle(QStringLiteral("Three"));
    EXPECT_EQ(popUp.numberOfItems(), 3);
    EXPECT_EQ(popUp.titleOfSelectedItem(), QStringLiteral("Three"));
    popUp.setTitle(QStringLiteral("One"));
    EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
    EXPECT_EQ(popUp.representedObjectAtIndex(0).toString(), QStringLiteral("value-1"));
    EXPECT_EQ(actions, 0);

    QFont serif(QStringLiteral("Serif"));
    popUp.setStyledTitle(1, QStringLiteral("Two"), serif);
    EXPECT_TRUE(popUp.hasStyledTitle(1));
    EXPECT_EQ(popUp.styledTitleFont(1).family(), serif.family());
    popUp.clearStyledTitle(1);
    EXPECT_FALSE(popUp.hasStyledTitle(1));

    popUp.showPopup();
    EXPECT_TRUE(popUp.isMenuOpen());
    popUp.hidePopup();
    popUp.hidePopup();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);

    popUp.pickByUser(1);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
    popUp.pickByUser(7);
    EXPECT_EQ(actions, 1);
}

TEST(KitColorWellTest, ChooserAnswersFromTheScriptAndOnlyAChoiceRunsTheAction)
{
    ColorPanelScript script;
    script.scriptColor(Qt::red);
    script.scriptCancel();
    ColorWell well;
    int actions = 0;
    well.setAction([&] { ++actions; });
    well.setColor(Qt::blue);
    EXPECT_EQ(actions, 0);

    QTest::mouseClick(&well, Qt::LeftButton);
    EXPECT_EQ(well.color(), QColor(Qt::red));
    EXPECT_EQ(actions, 1);
    // The script answers in order, red first and then a cancel. A cancelled request still counts
    // as one, hence two requests and one action.
    well.chooseColor(); // cancelled
    EXPECT_EQ(well.color(), QColor(Qt::red));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(script.requests(), 2);
}

TEST(KitRadioMatrixTest, OneRowSelectedAndClicksReportTheirRow)
{
    RadioMatrix matrix;
    matrix.setFrame(makeRect(0, 0, 80, 40));
    matrix.setRowTitles({QStringLiteral("Color"), QStringLiteral("Image")});
    std::vector<int> clicked;
    matrix.setAction([&](int row) { clicked.push_back(row); });
    EXPECT_EQ(matrix.selectedRow(), 0);
    matrix.selectCellAtRow(1);
    EXPECT_EQ(matrix.selectedRow(), 1);
    EXPECT_TRUE(clicked.empty());
    // clickRow acts for the user, so it both moves the selection and reports row 0;
    // selectCellAtRow only moved it.
    matrix.clickRow(0);
    EXPECT_EQ(matrix.selectedRow(), 0);
    EXPECT_FALSE(matrix.cellAtRow(1)->isChecked());
    EXPECT_EQ(clicked, std::vector<int>{0});
}
