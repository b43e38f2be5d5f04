#pragma once
// The clickable 20-point header of an edit panel: a dark bar with a disclosure arrow and the
// panel's title. An enabled click toggles bIsExpansion, which the panel observes (to show or
// hide its body) and the delegate hears of (to lay the stack out again).
#include "appkit/View.h"

#include <QPointer>
#include <QString>

class TopTitleViewDelegate {
public:
    virtual ~TopTitleViewDelegate() = default;
    // After a toggle: true once expanded, false once collapsed.
    virtual void flushDisplayFrameWithAnimation(bool animate) { (void)animate; }
};

class TopTitleView : public View {
    Q_OBJECT
public:
    explicit TopTitleView(QWidget* parent = nullptr);

    static constexpr int kCollapsedHeight = 20;

    // The title in "Lucida Grande" 14 points, white; redraws.
    void updateTitle(const QString& title);
    QString strTitle() const { return m_title; }

    qint64 iBackViewHight() const { return m_iBackViewHight; }
    void setIBackViewHight(qint64 height) { m_iBackViewHight = height; }
    // 0 when the panel's view is hidden; 20 when collapsed; the expanded height otherwise.
    qint64 currentBackViewHeight() const;

    bool bIsExpansion() const { return m_bIsExpansion; }
    void setBIsExpansion(bool expanded);
    bool bIsMouseDown() const { return m_bIsMouseDown; }
    bool bEnable() const { return m_bEnable; }
    void setBEnable(bool enable) { m_bEnable = enable; }

    TopTitleViewDelegate* oDelegate() const { return m_oDelegate; }
    void setODelegate(TopTitleViewDelegate* delegate) { m_oDelegate = delegate; }

signals:
    // The observable expansion flag: emitted with the new value whenever it changes.
    void bIsExpansionChanged(bool expanded);

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;

private:
    void drawArrow(QPainter& painter, const Rect& area) const;

    QString m_title;
    qint64 m_iBackViewHight = 0;
    bool m_bIsExpansion = true;
    bool m_bIsMouseDown = false;
    bool m_bEnable = true;
    TopTitleViewDelegate* m_oDelegate = nullptr;
};
