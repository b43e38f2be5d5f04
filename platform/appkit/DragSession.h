#pragma once
// Starting a drag. In the application this runs a real QDrag; tests install a recorder
// that keeps what would have been dragged and answers an operation instead.
#include "appkit/DragTypes.h"
#include "foundation/Geometry.h"
#include "foundation/Pasteboard.h"

#include <QImage>
#include <functional>
#include <vector>

class QWidget;

struct DragRequest {
    QString type;
    QByteArray data;
    Pasteboard pasteboard;
    QImage image;
    Point hotSpot; // in the image, bottom-left
    unsigned allowedOperations = DragOperationEvery;
};

class DragSession {
public:
    // Drags data of one type from source; returns the operation the destination performed.
    static unsigned start(QWidget* source, const QString& type, const QByteArray& data, const QImage& image,
                          const Point& hotSpot, unsigned allowedOperations = DragOperationEvery);
    // As above, from the widget under the pointer (or the active window).
    static unsigned start(const QString& type, const QByteArray& data, const QImage& image, const Point& hotSpot,
                          unsigned allowedOperations = DragOperationEvery);
    // Drags a whole pasteboard.
    static unsigned start(QWidget* source, const Pasteboard& pasteboard, const QImage& image, const Point& hotSpot,
                          unsigned allowedOperations = DragOperationEvery);

    // True while a drag started by this process is under way.
    static bool isDragFromThisProcess(const QMimeData* mime);

    using Handler = std::function<unsigned(const DragRequest&)>;
    static void setHandler(Handler handler); // empty: real drags
};

// Records the drags started while it lives; answers `answer` for each.
class DragRecorder {
public:
    explicit DragRecorder(unsigned answer = DragOperationNone);
    ~DragRecorder();
    DragRecorder(const DragRecorder&) = delete;
    DragRecorder& operator=(const DragRecorder&) = delete;

    const std::vector<DragRequest>& requests() const { return m_requests; }
    void setAnswer(unsigned answer) { m_answer = answer; }

private:
    std::vector<DragRequest> m_requests;
    unsigned m_answer;
};
