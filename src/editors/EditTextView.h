#pragma once
// The text box of the text-box editor: a text-track item's text in its font, size and colour,
// scaled to the editor's view (dResizeRatio = view width / 592), outlined in yellow. The user
// drags it or moves it a point at a time with the arrow keys. Its limit is extended by its own
// size, so the box may leave the limit rectangle until its far edge meets the rectangle's
// edge, never entirely. Coordinates are the editor's view's: bottom-left, y up, in points.
//
// The text is measured through a measurer that tests may replace. Main thread only; the
// delegate is not owned.
#include "editors/LimitedDraggingView.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class EditTextViewDelegate {
public:
    virtual ~EditTextViewDelegate() = default;
    // After every drag step and key press.
    virtual void textEditViewDidMove() {}
};

class EditTextView : public LimitedDraggingView {
    Q_OBJECT
public:
    explicit EditTextView(QWidget* parent = nullptr);
    explicit EditTextView(const Rect& frame, QWidget* parent = nullptr);
    ~EditTextView() override;

    // The size of a text drawn in a font, in points.
    using TextMeasurer = std::function<Size(const QString& text, const QFont& font)>;
    static Size measureText(const QString& text, const QFont& font);
    // None restores measureText.
    void setTextMeasurer(TextMeasurer measurer);

    // The text as drawn.
    struct DisplayText {
        QString text;
        QFont font;
        QColor color;
    };

    QString strTexts() const { return m_strTexts; }
    void setStrTexts(const QString& text) { m_strTexts = text; }
    QString strFontName() const { return m_strFontName; }
    void setStrFontName(const QString& name) { m_strFontName = name; }
    QColor clFontColor() const { return m_clFontColor; }
    void setClFontColor(const QColor& color) { m_clFontColor = color; }
    double dFontSize() const { return m_dFontSize; }
    void setDFontSize(double size) { m_dFontSize = size; }
    double dResizeRatio() const { return m_dResizeRatio; }
    void setDResizeRatio(double ratio) { m_dResizeRatio = ratio; }
    const std::optional<DisplayText>& abStrDisplayTexts() const { return m_abStrDisplayTexts; }
    Rect rctExternLimitedRect() const { return m_rctExternLimitedRect; }

    EditTextViewDelegate* oDelegate() const { return m_oDelegate; }
    void setODelegate(EditTextViewDelegate* delegate) { m_oDelegate = delegate; }

    // Rebuilds the drawn text and the box's size from the fields; the origin stays.
    void makeNewDisplayTexts();
    // The base's limit, then the extended limit from the box's current size.
    void setLimitedRect(const Rect& rect) override;
    // The limit grown by the box's width on the left and right and its height at the bottom
    // and top.
    void resetExternLimitedRect();
    // Clamps into the extended limit instead of the limit.
    void inspectNewFrame(const Rect& frame) override;
    // Tells the delegate.
    void textEditViewDidMove();

    // The smallest whole number not below the value; 0 for what is not a number, and within
    // the range of a 32-bit integer (no box or screen comes near it).
    static int64_t getIntegerizedOf(double value);
    // The font the text is drawn in: strFontName at dFontSize x dResizeRatio points.
    QFont displayFont() const;

protected:
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void keyDown(const KeyEvent& event) override;
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;

private:
    QString m_strTexts;
    QString m_strFontName;
    QColor m_clFontColor;
    double m_dFontSize = 0;
    double m_dResizeRatio = 0;
    std::optional<DisplayText> m_abStrDisplayTexts;
    Rect m_rctExternLimitedRect;
    EditTextViewDelegate* m_oDelegate = nullptr;
    TextMeasurer m_measurer;
};
