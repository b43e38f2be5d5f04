#pragma once
// The on-picture editor of a text-track item: a view of the output picture's shape, centred
// in its superview over the picture at the item's middle, carrying the draggable text box with
// the item's text scaled by the view's width / 592. Every drag step and arrow key writes the
// box's place into the item at once as dPositionX / dPositionY: the box centre's place within
// the range T it may take (the view inset by 8 points, grown by half the box on each side),
// 0..1 from the left and from the bottom.
//
// The item is held, not owned, from startEdittingTextLineItem to endEditting. The layout is
// skipped while the output size or the superview has no area, and an axis along which T has
// no extent keeps its stored ratio. Main thread only; the delegate is not owned.
#include "appkit/ViewController.h"
#include "editors/EditTextView.h"
#include "foundation/NotificationCenter.h"
#include "picture/CIImage.h"

#include <QPointer>
#include <memory>

class NormalDisplayView;
class TextLineItem;

class TextEditViewControllerDelegate {
public:
    virtual ~TextEditViewControllerDelegate() = default;
    // The item's stored place changed.
    virtual void textEditViewDidChangeFrame() {}
};

class TextEditViewController : public ViewController, public EditTextViewDelegate {
    Q_OBJECT
public:
    explicit TextEditViewController(QObject* parent = nullptr);
    ~TextEditViewController() override;

    // Text sizes are points at a view this wide; the box keeps this far inside the view.
    static constexpr double kBaseWidth = 592;
    static constexpr double kLimitInset = 8;

    // The output size; only its shape is used.
    void updateDisplaySize(const Size& size);
    // The picture behind the box; none, or one of 1 pixel or less across, clears it.
    void updateBackgroundImage(const CIImage& picture);
    void startEdittingTextLineItem(const std::shared_ptr<TextLineItem>& item);
    // Lets go of the item and hides; the place was written with every move.
    void endEditting();
    // Reloads the box from the held item: text, style, size and place.
    void updateTextContent();
    // Lays the view out in its superview: the largest centred rectangle of the output's shape.
    void superviewDidReisze();

    // EditTextViewDelegate: writes the box's place into the held item.
    void textEditViewDidMove() override;

    // The origin that puts the box's centre at the ratios' place in T, rounded up to whole points.
    Point viewOriginFromRatio(double ratioX, double ratioY);
    double ratioXFromPosition();
    double ratioYFromPosition();
    // T: the extended limit inset by half the box's size.
    Rect testRect();

    Size szDisplaySize() const { return m_szDisplaySize; }
    void setSzDisplaySize(const Size& size) { m_szDisplaySize = size; }
    std::shared_ptr<TextLineItem> oTextLineItem() const { return m_oTextLineItem; }
    void setOTextLineItem(const std::shared_ptr<TextLineItem>& item) { m_oTextLineItem = item; }
    TextEditViewControllerDelegate* oDelegate() const { return m_oDelegate; }
    void setODelegate(TextEditViewControllerDelegate* delegate) { m_oDelegate = delegate; }

    NormalDisplayView* vBackgroundView();
    EditTextView* vEditTextView();

protected:
    void awakeFromNib() override;

private:
    void adjustBackground();
    Rect limitRect();

    QPointer<NormalDisplayView> m_vBackgroundView;
    QPointer<EditTextView> m_vEditTextView;
    Size m_szDisplaySize;
    std::shared_ptr<TextLineItem> m_oTextLineItem;
    TextEditViewControllerDelegate* m_oDelegate = nullptr;
    NotificationToken m_frameObserver;
    bool m_inLayout = false;
};
