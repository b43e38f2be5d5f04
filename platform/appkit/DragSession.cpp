#include "appkit/DragSession.h"

#include "appkit/DragRouter.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QUuid>
#include <QWidget>
#include <mutex>

namespace {

const QString kSourceMime = QStringLiteral("application/x-studio-drag-source");

std::mutex& handlerMutex()
{
    static std::mutex m;
    return m;
}

DragSession::Handler& handler()
{
    static DragSession::Handler h;
    return h;
}

// A random tag per process: another program cannot pass its drags off as ours.
QByteArray processTag()
{
    static const QByteArray tag = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return tag;
}

Qt::DropActions toQt(unsigned ops)
{
    Qt::DropActions a;
    if (ops & (DragOperationCopy | DragOperationGeneric))
        a |= Qt::CopyAction;
    if (ops & (DragOperationMove | DragOperationPrivate))
        a |= Qt::MoveAction;
    if (ops & DragOperationLink)
        a |= Qt::LinkAction;
    return a;
}

unsigned fromQt(Qt::DropAction a)
{
    switch (a) {
    case Qt::CopyAction:
        return DragOperationCopy;
    case Qt::MoveAction:
        return DragOperationMove;
    case Qt::LinkAction:
        return DragOperationLink;
    default:
        return DragOperationNone;
    }
}

} // namespace

unsigned DragSession::start(QWidget* source, const QString& type, const QByteArray& data, const QImage& image,
                            const Point& hotSpot, unsigned allowedOperations)
{
    Pasteboard pb;
    if (type == kFilenamesPboardType)
        pb.setFilenames(QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    else
        pb.setData(type, data);
    return start(source, pb, image, hotSpot, allowedOperations);
}

unsigned DragSession::start(const QString& type, const QByteArray& data, const QImage& image, const Point& hotSpot,
                            unsigned allowedOperations)
{
    QWidget* source = QApplication::widgetAt(QCursor::pos());
    if (!source)
        source = QApplication::activeWindow();
    return start(source, type, data, image, hotSpot, allowedOperations);
}

unsigned DragSession::start(QWidget* source, const Pasteboard& pasteboard, const QImage& image, const Point& hotSpot,
                            unsigned allowedOperations)
{
    Handler h;
    {
        std::lock_guard lock(handlerMutex());
        h = handler();
    }
    if (h) {
        DragRequest r;
        r.type = pasteboard.types().value(0);
        r.data = pasteboard.data(r.type);
        r.pasteboard = pasteboard;
        r.image = image;
        r.hotSpot = hotSpot;
        r.allowedOperations = allowedOperations;
        return h(r);
    }
    if (!source)
        return DragOperationNone;
    auto* drag = new QDrag(source); // owned by source; Qt deletes it after exec
    QMimeData* mime = pasteboard.toMimeData();
    mime->setData(kSourceMime, processTag());
    drag->setMimeData(mime);
    if (!image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(image));
        drag->setHotSpot(QPoint(int(hotSpot.x), int(image.height() - hotSpot.y)));
    }
    const Qt::DropActions actions = toQt(allowedOperations);
    // Another program takes the proposed action unless its user says otherwise; Qt would propose a
    // move when one is allowed, and a file manager that moves takes the file away from us. Our own
    // destinations answer explicitly through the router, so the proposal only matters outside.
    const Qt::DropAction proposed = (actions & Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
    const unsigned done = fromQt(drag->exec(actions ? actions : Qt::CopyAction, proposed));
    DragRouter::dragSessionEnded(); // the destinations this drag passed hear that it is over
    return done;
}

bool DragSession::isDragFromThisProcess(const QMimeData* mime)
{
    return mime && mime->data(kSourceMime) == processTag();
}

void DragSession::setHandler(Handler h)
{
    std::lock_guard lock(handlerMutex());
    handler() = std::move(h);
}

DragRecorder::DragRecorder(unsigned answer) : m_answer(answer)
{
    DragSession::setHandler([this](const DragRequest& r) {
        m_requests.push_back(r);
        return m_answer;
    });
}

DragRecorder::~DragRecorder()
{
    DragSession::setHandler({});
}
