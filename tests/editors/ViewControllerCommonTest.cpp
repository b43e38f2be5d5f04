/*
 * Pins down how the helpers for number fields read, check and write what a user typed. Text goes
 * into a TextField or straight into a helper, and the tests compare the string or number that
 * comes out. endInTextField joins the parts: it takes off the suffix, checks the rest, holds it to
 * the range and writes it back with fixed decimals. The other tests look at those parts one by
 * one.
 */
#include "appkit/TextField.h"
#include "editors/ViewControllerCommon.h"

#include <gtest/gtest.h>
#include <limits>

using namespace ViewControllerCommon;

namespace {

// The fallback text. No case reaches it by clamping, so seeing 3.0S proves that the entry was
// refused.
const QString kKept = QStringLiteral("3.0S");

struct EndCase {
    const char* typed;
    const char* shown;
};

} // namespace

// What a duration field shows after its editing ends: count 1, suffix "S", range 0..20.
TEST(ViewControllerCommonTest, DurationFieldEndOfEditing)
{
    // Too large a value is clamped (30 gives 20.0S), but a minus sign makes the text invalid, so
    // -5 brings back the kept text and not 0. The suffix is matched by case and removed once,
    // which is why 5s and SS are refused. Empty text and a bare S give the minimum.
    const EndCase cases[] = {
        {"12.5S", "12.5S"}, {"12.5", "12.5S"}, {"7", "7.0S"},   {"30", "20.0S"}, {"25S", "20.0S"},
        {"abc", "3.0S"},    {"1.2.3", "3.0S"}, {"-5", "3.0S"},  {"5s", "3.0S"},  {"1e3", "3.0S"},
        {"", "0.0S"},       {"S", "0.0S"},     {"5 S", "3.0S"}, {"SS", "3.0S"},  {".5", "0.5S"},
    };
    TextField field;
    for (const EndCase& c : cases) {
        field.setStringValue(QString::fromUtf8(c.typed));
        endInTextField(&field, 1, {true, 0, 20}, kKept, QStringLiteral("S"));
        EXPECT_EQ(field.stringValue(), QString::fromUtf8(c.shown)) << "typed " << c.typed;
    }
}

TEST(ViewControllerCommonTest, EmptyTextTakesTheRangeMinimumAndNoRangeLeavesValuesAlone)
{
    TextField field;
    field.setStringValue(QString());
    endInTextField(&field, 1, {true, 0.5, 20}, kKept, QStringLiteral("S"));
    EXPECT_EQ(field.stringValue(), QStringLiteral("0.5S"));

    field.setStringValue(QStringLiteral("250"));
    // With the range switched off its 20 is ignored.
    endInTextField(&field, 1, {false, 0, 20}, kKept, QStringLiteral("S"));
    EXPECT_EQ(field.stringValue(), QStringLiteral("250.0S"));

    // The variant without a suffix: pixels.
    field.setStringValue(QStringLiteral("1280S"));
    // No suffix is passed here, so the S in 1280S is a foreign character and the kept 640 returns.
    endInTextField(&field, 0, {true, 0, 5000}, QStringLiteral("640"));
    EXPECT_EQ(field.stringValue(), QStringLiteral("640"));
    field.setStringValue(QStringLiteral("99.6"));
    endInTextField(&field, 0, {true, 0, 5000}, QStringLiteral("640"));
    EXPECT_EQ(field.stringValue(), QStringLiteral("100"));
}

TEST(ViewControllerCommonTest, FormatsRoundAsFixedPointDoes)
{
    // 2.25 is exact in binary and so a true tie at one decimal; the expected text comes from
    // asprintf so that both treat the tie alike.
    EXPECT_EQ(stringFromValue(2.25, 1), QString::asprintf("%.1f", 2.25));
    EXPECT_EQ(stringFromValue(5, 1, QStringLiteral("S")), QStringLiteral("5.0S"));
    EXPECT_EQ(stringFromValue(1279.6, 0), QStringLiteral("1280"));
    // A negative number of decimals acts as 0.
    EXPECT_EQ(stringFromValue(3.14159, -2), QStringLiteral("3"));
    EXPECT_EQ(percentageFromValue(1.5, 0), QStringLiteral("150%"));
    EXPECT_EQ(percentageFromValue(0.004, 0), QStringLiteral("0%"));
}

TEST(ViewControllerCommonTest, PercentagesAreDigitsWithOneTrailingPercentSign)
{
    struct Case {
        const char* text;
        bool pointAllowed;
        bool isPercentage;
    };
    // A lone % passes although it has no digits, while empty text does not.
    const Case cases[] = {
        {"150%", true, true}, {"0%", true, true},      {"12.5%", true, true}, {"12.5%", false, false},
        {"50", true, false},  {"%50", true, false},    {"5%%", true, false},  {"5%x%", true, false},
        {"5 %", true, false}, {"1.2.5%", true, false}, {"%", true, true},     {"", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPercentageWithPoint(c.pointAllowed, QString::fromUtf8(c.text)), c.isPercentage)
            << c.text << " points " << c.pointAllowed;
    EXPECT_DOUBLE_EQ(percentValue(QStringLiteral("150%")), 1.5);
    EXPECT_DOUBLE_EQ(percentValue(QStringLiteral("12.5%")), 0.125);
}

// Reading numbers as the platform's text fields do: the leading number, whatever follows it,
// never depending on the user's locale.
TEST(ViewControllerCommonTest, LeadingNumberParser)
{
    struct Case {
        const char* text;
        double value;
    };
    // An exponent without digits is dropped, so 1e reads as 1. A comma ends the number, and 1e-400
    // underflows to 0.
    const Case cases[] = {
        {"12.5S", 12.5}, {"  7", 7}, {"-3.5x", -3.5}, {"+2", 2}, {"1e3", 1000}, {"1e", 1},  {"2E-1", 0.2}, {".5", 0.5},
        {"5.", 5},       {"abc", 0}, {"", 0},         {".", 0},  {"-", 0},      {"1,5", 1}, {"1e-400", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    // Too large a number is the largest finite one, never an infinity.
    const QString huge = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    EXPECT_EQ(leadingNumber(huge), std::numeric_limits<double>::max());
    EXPECT_EQ(leadingNumber(QStringLiteral("-1e999")), -std::numeric_limits<double>::max());
}

TEST(ViewControllerCommonTest, ContentRules)
{
    EXPECT_TRUE(isContentAllowed(QString()));
    EXPECT_TRUE(isContentAllowed(QStringLiteral("0123.45")));
    EXPECT_FALSE(isContentAllowed(QStringLiteral("1.2.")));
    EXPECT_FALSE(isContentAllowed(QStringLiteral("١٢"))); // digits of another script are not typed numbers
    EXPECT_TRUE(isContentAllowed(QStringLiteral("S"), QStringLiteral("S")));
    // With a suffix the digits may be missing but the suffix may not: S passes, empty text does
    // not.
    EXPECT_FALSE(isContentAllowed(QString(), QStringLiteral("S")));
    EXPECT_EQ(stringWithoutSuffix(QStringLiteral("12.5S"), QStringLiteral("S")), QStringLiteral("12.5"));

    TextField field;
    field.setStringValue(QStringLiteral("8.5S"));
    // Reading the value must leave the field's text as it was.
    EXPECT_DOUBLE_EQ(valueOfTextField(&field, QStringLiteral("S")), 8.5);
    EXPECT_EQ(field.stringValue(), QStringLiteral("8.5S"));
}
