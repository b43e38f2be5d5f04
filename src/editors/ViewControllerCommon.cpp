/*
 * Turns field text into numbers and back, and checks what was typed. When editing ends,
 * endInTextField first tests the text with isContentAllowed, then clampAndShow reads it through
 * leadingNumber, limits it and writes it back through stringFromValue. Reading ignores the user's
 * locale, so a point is the decimal separator throughout.
 */
#include "editors/ViewControllerCommon.h"

#include "appkit/TextField.h"

#include <clocale>
#include <locale.h>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace ViewControllerCommon {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// Scans by hand to find where the number ends and converts that stretch alone. "12.5S" stops at
// the "S" and gives 12.5; "0x10" gives 0, although strtod itself would read it as hexadecimal.
double leadingNumber(const QString& text)
{
    const std::string s = text.toStdString();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n'))
        ++i;
    const std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, digits = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, digits = true;
    }
    // A sign or a point alone, as in "-" or ".", is no number.
    if (!digits)
        return 0;
    // An exponent counts only with digits after it.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9')
                ++j;
            i = j;
        }
    }
    // strtod_l with the C locale: the point is always the decimal separator, whatever the
    // user's locale says. Too small a number underflows to zero, too large one to infinity.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string number = s.substr(start, i - start);
    const double value = cLocale ? strtod_l(number.c_str(), nullptr, cLocale) : std::strtod(number.c_str(), nullptr);
    if (std::isinf(value))
        return std::copysign(std::numeric_limits<double>::max(), value);
    return std::isfinite(value) ? value : 0;
}

QString stringFromValue(double value, qint64 countAfterPoint)
{
    // Limits the digits to 0 to 30, which also makes the narrowing to int harmless.
    const int count = countAfterPoint < 0 ? 0 : int(std::min<qint64>(countAfterPoint, 30));
    return QString::asprintf("%.*f", count, value);
}

QString stringFromValue(double value, qint64 countAfterPoint, const QString& suffix)
{
    return stringFromValue(value, countAfterPoint) + suffix;
}

QString percentageFromValue(double value, qint64 countAfterPoint)
{
    return stringFromValue(value * 100, countAfterPoint) + QLatin1Char('%');
}

// A lone "." passes too and later reads as 0. Digits are 0 to 9 only, not those of other scripts.
bool isContentAllowed(const QString& text)
{
    int points = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (!isDigit(c))
            return false;
    }
    return points <= 1;
}

bool isContentAllowed(const QString& text, const QString& suffix)
{
    // The suffix by itself passes, since the empty rest is allowed: "S" is valid and reads as 0.
    if (text.size() < suffix.size() || !text.endsWith(suffix, Qt::CaseSensitive))
        return false;
    return isContentAllowed(stringWithoutSuffix(text, suffix));
}

// Cuts by length without comparing, so callers test for the suffix first.
QString stringWithoutSuffix(const QString& text, const QString& suffix)
{
    return text.left(std::max<qsizetype>(0, text.size() - suffix.size()));
}

void textFieldSetValue(TextField* field, double value, qint64 countAfterPoint, const QString& suffix)
{
    if (field)
        field->setStringValue(stringFromValue(value, countAfterPoint, suffix));
}

double valueOfTextField(const TextField* field, const QString& suffix)
{
    if (!field)
        return 0;
    const QString text = field->stringValue();
    return leadingNumber(!suffix.isEmpty() && text.endsWith(suffix) ? stringWithoutSuffix(text, suffix) : text);
}

namespace {

// The field must not be null; both callers check. With a range of 0.5 to 10, one digit and the
// suffix "S", "12S" reads as 12, becomes 10 and is shown as "10.0S".
void clampAndShow(TextField* field, qint64 countAfterPoint, TextFieldValueRange range, const QString& suffix)
{
    double v = valueOfTextField(field, suffix);
    if (range.bApplies) {
        if (v < range.dMinimum)
            v = range.dMinimum;
        else if (v > range.dMaximum)
            v = range.dMaximum;
    }
    field->setStringValue(stringFromValue(v, countAfterPoint, suffix));
}

} // namespace

// Text counts as valid with or without the suffix, so both "5" and "5S" are taken. An emptied
// field is valid as well: it reads as 0 and is raised to the minimum when the range applies.
void endInTextField(TextField* field, qint64 countAfterPoint, TextFieldValueRange range, const QString& originalValue,
                    const QString& suffix)
{
    if (!field)
        return;
    const QString text = field->stringValue();
    const bool plain = isContentAllowed(text);
    const bool withSuffix = isContentAllowed(text, suffix);
    if (!plain && !withSuffix) {
        field->setStringValue(originalValue);
        return;
    }
    if (!plain)
        field->setStringValue(stringWithoutSuffix(text, suffix));
    clampAndShow(field, countAfterPoint, range, suffix);
}

void endInTextField(TextField* field, qint64 countAfterPoint, TextFieldValueRange range, const QString& originalValue)
{
    if (!field)
        return;
    if (!isContentAllowed(field->stringValue())) {
        field->setStringValue(originalValue);
        return;
    }
    clampAndShow(field, countAfterPoint, range, QString());
}

bool isPercentageWithPoint(bool pointAllowed, const QString& text)
{
    int points = 0;
    int percents = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c == QLatin1Char('%'))
            ++percents;
        else if (!isDigit(c))
            return false;
    }
    // The count allows one "%" anywhere, so the test below is what rejects "5%0". "%" alone
    // passes.
    if (points > (pointAllowed ? 1 : 0) || percents != 1)
        return false;
    return text.endsWith(QLatin1Char('%'));
}

// Drops the last character unseen, so the text should have passed isPercentageWithPoint: "50%"
// gives 0.5, but "50" would give 0.05. Empty text gives 0.
double percentValue(const QString& text)
{
    return leadingNumber(text.left(std::max<qsizetype>(0, text.size() - 1))) / 100.0;
}

} // namespace ViewControllerCommon
