#pragma once
// The number fields of the edit panels: seconds as "5.0S", colour factors as "100%", pixels
// as "1280". Only unsigned decimal numbers may be typed; invalid text goes back to the text
// the field had when its editing began, and values are clamped to the slider beside the field.
//
// Pure functions of their arguments and of the field they are given; main thread.
#include <QString>

class TextField;

// The range a field's value is clamped to; applies only when the flag is set.
struct TextFieldValueRange {
    bool bApplies = false;
    double dMinimum = 0;
    double dMaximum = 0;
};

namespace ViewControllerCommon {

// The leading decimal number of the text (optional sign, point and exponent), 0 when there is
// none; too large a number gives the largest finite one of its sign.
double leadingNumber(const QString& text);

// The value with count digits after the point, rounded as C's fixed-point format does; a
// negative count counts as 0.
QString stringFromValue(double value, qint64 countAfterPoint);
QString stringFromValue(double value, qint64 countAfterPoint, const QString& suffix);
// value x 100 with count digits after the point, then "%".
QString percentageFromValue(double value, qint64 countAfterPoint);

// Digits and at most one point; the empty text is allowed.
bool isContentAllowed(const QString& text);
// Ends with exactly the suffix and the part before it is allowed content.
bool isContentAllowed(const QString& text, const QString& suffix);
// The text less as many trailing characters as the suffix has.
QString stringWithoutSuffix(const QString& text, const QString& suffix);

void textFieldSetValue(TextField* field, double value, qint64 countAfterPoint, const QString& suffix);
// The number in the field's text, the suffix left out; the text stays as it is.
double valueOfTextField(const TextField* field, const QString& suffix);

// Validates and reformats a field whose editing ended: invalid text becomes originalValue;
// otherwise the number, clamped to the range, with count digits and the suffix.
void endInTextField(TextField* field, qint64 countAfterPoint, TextFieldValueRange range, const QString& originalValue,
                    const QString& suffix);
void endInTextField(TextField* field, qint64 countAfterPoint, TextFieldValueRange range, const QString& originalValue);

// Digits, at most one point (none when points are not allowed) and exactly one "%", last.
bool isPercentageWithPoint(bool pointAllowed, const QString& text);
// The number before the last character, divided by 100.
double percentValue(const QString& text);

} // namespace ViewControllerCommon
