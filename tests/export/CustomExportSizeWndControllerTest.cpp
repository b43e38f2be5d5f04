/*
 * Drives the sheet for a custom export size as a user would and watches its fields, its alerts and
 * the code it closes with. The fixture opens the sheet over a parent window and fills in a first
 * size. The tests then type into a field or leave it alone, and apply or cancel. An entry is
 * checked when its editing ends; a refused one raises an alert and brings back the earlier text.
 */
#include "appkit/AlertPanel.h"
#include "appkit/ModalSession.h"
#include "export/windows/CustomExportSizeWndController.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

class CustomSizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sheet.loadError().isEmpty()) << sheet.loadError().toStdString();
        parent.resize(600, 400);
        parent.show();
        // ended stays empty while the sheet is open, which lets a test tell a refused apply from
        // one that closed the sheet.
        ModalSession::beginSheet(sheet.window(), &parent, [this](int code) { ended = code; });
        sheet.initExportInterface(makeSize(1280.9, 720.2));
    }
    void TearDown() override
    {
        // Closes the sheet for tests that leave it open; one that has already ended is not ended
        // twice.
        if (!ended)
            ModalSession::endSheet(sheet.window(), ModalResponseAbort);
    }

    // Types text into a field as the user would and ends its editing.
    void enter(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        // Backspace removes the selected text, so the field is emptied even when there is nothing
        // to type.
        QTest::keyClick(field, Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    QWidget parent;
    CustomExportSizeWndController sheet;
    AlertRecorder alerts;
    std::optional<int> ended;
};

} // namespace

TEST_F(CustomSizeTest, TheFieldsShowTheSizeInWholeNumbers)
{
    // The fraction is cut off, not rounded: 1280.9 shows as 1280, and getExportSize() returns the
    // cut values too.
    EXPECT_EQ(sheet.widthField()->text(), QStringLiteral("1280"));
    EXPECT_EQ(sheet.heightField()->text(), QStringLiteral("720"));
    EXPECT_EQ(sheet.getExportSize(), makeSize(1280, 720));
}

TEST_F(CustomSizeTest, EachEntryIsCheckedWhenItsEditingEnds)
{
    // 3004 and 28 are multiples of 4, so only the range can refuse them, while 1282 is 4 * 320 + 2
    // and fails on the multiple. The last number does not fit into 64 bits and still counts as too
    // large, not as invalid.
    const struct {
        QString text;
        QString title; // empty: accepted
    } cases[] = {
        {"3000", ""},
        {"32", ""},
        {"3004", "The value \u201c3004\u201d is too large or small."},
        {"28", "The value \u201c28\u201d is too large or small."},
        {"30", "Both values should be multiples of 4 ."},
        {"1282", "Both values should be multiples of 4 ."},
        {"12a", "The value \u201c12a\u201d is invalid."},
        {"", "The value \u201c\u201d is invalid."},
        {"99999999999999999999", "The value \u201c99999999999999999999\u201d is too large or small."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // 360 is a multiple of 4, so an alert can only be about the width, and 640 is the text a
        // refused entry falls back to.
        sheet.initExportInterface(makeSize(640, 360));
        // Alerts add up over the loop, so each round compares with the count before its entry.
        const std::size_t before = alerts.count();
        enter(sheet.widthField(), c.text);
        if (c.title.isEmpty()) {
            EXPECT_EQ(alerts.count(), before);
            EXPECT_EQ(sheet.widthField()->text(), c.text);
            EXPECT_FALSE(sheet.isInPutSizeError());
        } else {
            ASSERT_EQ(alerts.count(), before + 1);
            EXPECT_EQ(alerts.last().title, c.title);
            EXPECT_EQ(alerts.last().message, QStringLiteral("Please provide a valid value."));
            EXPECT_EQ(alerts.last().buttons, QStringList{QStringLiteral("OK")});
            EXPECT_EQ(sheet.widthField()->text(), QStringLiteral("640")) << "the text from before the editing";
            EXPECT_TRUE(sheet.isInPutSizeError());
        }
    }
}

TEST_F(CustomSizeTest, ApplyChecksAFieldLeftMidEditAndStaysOpenOnAnError)
{
    QLineEdit* height = sheet.heightField();
    height->setFocus();
    // Puts the caret behind the last digit. Typed in front, the 2 would make 2720, an acceptable
    // height.
    QTest::keyClick(height, Qt::Key_End);
    QTest::keyClick(height, Qt::Key_2); // "7202": too large, still being edited
    sheet.exportSizeSetApply();
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, QStringLiteral("The value \u201c7202\u201d is too large or small."));
    EXPECT_EQ(height->text(), QStringLiteral("720"));
    EXPECT_FALSE(ended.has_value());
    EXPECT_TRUE(sheet.isVisible());

    // Applied again with the restored text it ends with 0.
    sheet.exportSizeSetApply();
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(*ended, 0);
    EXPECT_EQ(sheet.getExportSize(), makeSize(1280, 720));
}

TEST_F(CustomSizeTest, ApplyWithoutEditingEndsWithTheValuesShown)
{
    sheet.initExportInterface(makeSize(1282, 30)); // not checked unless edited
    sheet.exportSizeSetApply();
    EXPECT_EQ(alerts.count(), 0u);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(*ended, 0);
    // Typed in, 1282 and 30 would both be refused as no multiples of 4; set from code they pass
    // through unchanged.
    EXPECT_EQ(sheet.getExportSize(), makeSize(1282, 30));
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(CustomSizeTest, CancelEndsWith1001)
{
    // A valid edit comes first, so the cancel is tested on a sheet with a changed value.
    enter(sheet.widthField(), QStringLiteral("800"));
    sheet.exportSizeSetCancel();
    ASSERT_TRUE(ended.has_value());
    // The negative code keeps a cancel apart from the 0 of an apply.
    EXPECT_EQ(*ended, -1001);
    EXPECT_FALSE(sheet.isVisible());
}
