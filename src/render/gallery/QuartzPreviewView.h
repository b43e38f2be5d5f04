#pragma once
// One cell of a template gallery: the template's thumbnail with its name under it, a hover
// preview played on a 1/30 s clock with at most one frame in flight, and the drag source of
// "TORV_Quartz_Preview_Drag". The cell renders nothing itself: its delegate does.
#include "foundation/RunLoopTimer.h"
#include "appkit/View.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <memory>

class QuartzPreviewView;

// The gallery controller as the cells see it. Every default is "the delegate does not answer".
class QuartzPreviewViewDelegate {
public:
    virtual ~QuartzPreviewViewDelegate() = default;
    // The mouse entered the picture area: prepare a renderer and start the cell's clock.
    virtual void didEnterQuartzPreview(QuartzPreviewView* cell) { (void)cell; }
    // The mouse left it: stop the clock and drop the renderer.
    virtual void didExitQuartzPreview(QuartzPreviewView* cell) { (void)cell; }
    // Render the frame for time; hand it back with setImgRenderingImage on the main thread and
    // then set bCanRender again.
    virtual void makeQuartzRendererImageOf(QuartzPreviewView* cell, double time) { (void)cell, (void)time; }
    // The drag data of the cell's template; empty refuses the drag.
    virtual QByteArray getQuartzInformationOf(QuartzPreviewView* cell)
    {
        (void)cell;
        return {};
    }
};

class QuartzPreviewView : public View {
    Q_OBJECT
public:
    explicit QuartzPreviewView(QWidget* parent = nullptr);
    explicit QuartzPreviewView(const Rect& frame, QWidget* parent = nullptr);
    ~QuartzPreviewView() override;

    // 100 x 105 with a title, 100 x 75 without.
    static Size viewSizeWithTitleOrNot(bool withTitle);

    // The picture area and the title strip of a cell with these bounds (before the title is fitted).
    struct Areas {
        Rect imageRect;
        Rect nameRect;
    };
    static Areas areasForBounds(const Rect& bounds, bool withTitle);

    void initInterfaceWithTitle(const QString& title);
    void initInterfaceWithoutTitle();
    // The drag image becomes the thumbnail at that opacity (clamped to 0..1); left as it was
    // when the thumbnail is smaller than 1 x 1.
    void makeDraggedImageOfAlpha(double alpha);

    void startPreviewing();
    void stopPreviewing();
    bool isPreviewing() const { return m_tTimer != nullptr; }
    void switchToCustomType(bool custom);

    // Delegate messages; each forwards when a delegate is set.
    void didEnterQuartzPreview(QuartzPreviewView* cell);
    void didExitQuartzPreview(QuartzPreviewView* cell);
    void makeQuartzRendererImageOf(QuartzPreviewView* cell, double time);
    QByteArray getQuartzInformationOf(QuartzPreviewView* cell);

    // One tick of the preview clock (the timer calls it).
    void previewTimerFired();

    // Properties.
    int enumQuartzType() const { return m_enumQuartzType; }
    void setEnumQuartzType(int type) { m_enumQuartzType = type; }
    const QImage& imgThumbnailImage() const { return m_imgThumbnailImage; }
    void setImgThumbnailImage(const QImage& image) { m_imgThumbnailImage = image; }
    const QImage& imgDraggedImage() const { return m_imgDraggedImage; }
    void setImgDraggedImage(const QImage& image) { m_imgDraggedImage = image; }
    const QImage& imgRenderingImage() const { return m_imgRenderingImage; }
    void setImgRenderingImage(const QImage& image) { m_imgRenderingImage = image; }
    const QString& strTitle() const { return m_strTitle; }
    void setStrTitle(const QString& title) { m_strTitle = title; }
    // The title as drawn: the name without its extension.
    const QString& abStrTitle() const { return m_abStrTitle; }
    static QFont titleFont();
    double dBestDuration() const { return m_dBestDuration; }
    void setDBestDuration(double seconds) { m_dBestDuration = seconds; }
    double dTimeRatio() const { return m_dTimeRatio; }
    void setDTimeRatio(double ratio) { m_dTimeRatio = ratio; }
    bool bCanRender() const { return m_bCanRender; }
    void setBCanRender(bool can) { m_bCanRender = can; }
    bool bWithTitle() const { return m_bWithTitle; }
    bool bCanBeDragged() const { return m_bCanBeDragged; }
    void setBCanBeDragged(bool can) { m_bCanBeDragged = can; }
    bool bCanPreview() const { return m_bCanPreview; }
    void setBCanPreview(bool can) { m_bCanPreview = can; }
    bool bDidEnter() const { return m_bDidEnter; }
    bool bCustomType() const { return m_bCustomType; }
    QuartzPreviewViewDelegate* oDelegate() const;
    void setODelegate(QuartzPreviewViewDelegate* delegate);
    RunLoopTimer* tTimer() const { return m_tTimer.get(); }
    double dCurrentTime() const { return m_dCurrentTime; }
    const Rect& rctImageRect() const { return m_rctImageRect; }
    const Rect& rctNameRect() const { return m_rctNameRect; }
    const Point& pntTempPoint() const { return m_pntTempPoint; }
    // Tells frames apart from cells that have gone: unique for the life of the process.
    quint64 cellId() const { return m_cellId; }

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void mouseEntered(const MouseEvent& event) override;
    void mouseExited(const MouseEvent& event) override;

private:
    void cursorUpdate();
    void setTrackingAreaOverImage();

    int m_enumQuartzType = 0;
    QImage m_imgThumbnailImage;
    QImage m_imgDraggedImage;
    QImage m_imgRenderingImage;
    QString m_strTitle;
    QString m_abStrTitle;
    double m_dBestDuration = 0;
    double m_dTimeRatio = 1.0;
    bool m_bCanRender = true;
    bool m_bWithTitle = true;
    bool m_bCanBeDragged = true;
    bool m_bCanPreview = false;
    bool m_bDidEnter = false;
    bool m_bCustomType = false;
    bool m_bDragStarted = false;
    QuartzPreviewViewDelegate* m_oDelegate = nullptr;
    // Set when the delegate is a QObject, so a delegate that has gone is never called.
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    int m_oTrackArea = 0;
    std::unique_ptr<RunLoopTimer> m_tTimer;
    double m_dCurrentTime = 0;
    Rect m_rctImageRect;
    Rect m_rctNameRect;
    Point m_pntTempPoint;
    quint64 m_cellId;
};
