/*
 * Checks how a drag finds its destination and what that destination is told. The window's router
 * picks the deepest visible view registered for a dragged type and calls entered, updated, exited,
 * perform and ended on it; the test views log these calls as strings, so whole sequences can be
 * compared. Some tests drive the router directly with a fake drag, others send Qt events to the
 * window. The target's last answer decides whether a drop is performed, so the drag has to move
 * before it is dropped. Pasteboard and drag source are tested apart from the router.
 */
#include "appkit/DragRouter.h"
#include "appkit/DragSession.h"
#include "appkit/FakeDraggingInfo.h"
#include "appkit/View.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Destination that gives a fixed answer on entering and logs the calls it gets. It leaves
// draggingUpdated to the base class and does not log it, so repeated moves over it add nothing to
// calls.
class DropView : public View {
public:
    DropView(const Rect& frame, unsigned answer) : View(frame), answer(answer) {}
    unsigned answer;
    bool accept = true;
    std::vector<std::string> calls;

    unsigned draggingEntered(const DraggingInfo&) override
    {
        calls.push_back("entered");
        return answer;
    }
    void draggingExited(const DraggingInfo*) override { calls.push_back("exited"); }
    void draggingEnded(const DraggingInfo*) override { calls.push_back("ended"); }
    bool performDragOperation(const DraggingInfo& info) override
    {
        // value(0) yields an empty string when there are no types, so the lookup does not index
        // past the end. For type T with the bytes "payload" the entry is "perform:payload".
        calls.push_back("perform:"
                        + info.draggingPasteboard().data(info.draggingPasteboard().types().value(0)).toStdString());
        return accept;
    }
};

FakeDraggingInfo dragOf(const QString& type, const Point& where)
{
    FakeDraggingInfo info;
    info.pasteboard.setData(type, "payload");
    info.location = where;
    return info;
}

} // namespace

TEST(DragRouter, DeepestRegisteredViewAnswersAndItsAnswerIsFinal)
{
    auto window = std::make_unique<DropView>(makeRect(0, 0, 400, 300), DragOperationCopy);
    auto* track = new DropView(makeRect(0, 100, 400, 100), DragOperationCopy);
    auto* entry = new DropView(makeRect(10, 10, 100, 80), DragOperationNone); // refuses
    auto* plain = new View(makeRect(200, 10, 50, 50));                        // not registered
    window->addSubview(track);
    // In window coordinates the entry covers x 10 to 110 and y 110 to 190, its own origin plus the
    // track's 100; the plain view covers x 200 to 250 and y 110 to 160.
    track->addSubview(entry);
    track->addSubview(plain);
    window->registerForDraggedTypes({QStringLiteral("WindowOnly")});
    track->registerForDraggedTypes({QStringLiteral("DragViewAudioItemPasteboard"), QStringLiteral("Other")});
    entry->registerForDraggedTypes({QStringLiteral("DragViewAudioItemPasteboard")});
    DragRouter* router = DragRouter::routerFor(window.get());
    ASSERT_NE(router, nullptr);
    EXPECT_TRUE(window->acceptDrops());

    // Over the entry (window point 20, 120): the entry refuses, and the track is not asked.
    auto info = dragOf(QStringLiteral("DragViewAudioItemPasteboard"), makePoint(20, 120));
    EXPECT_EQ(router->dragMoved(info), unsigned(DragOperationNone));
    EXPECT_EQ(router->currentTarget(), entry);
    EXPECT_TRUE(track->calls.empty());

    // Over an unregistered child of the track: the track takes it; the entry is told it left.
    info.location = makePoint(210, 120);
    // The point is (10, 10) inside the plain view. That view has no registered types, so the
    // search goes up to its superview.
    EXPECT_EQ(router->dragMoved(info), unsigned(DragOperationCopy));
    EXPECT_EQ(router->currentTarget(), track);
    EXPECT_EQ(entry->calls, (std::vector<std::string>{"entered", "exited"}));
    // Updated without an answer keeps the entered answer.
    EXPECT_EQ(router->dragMoved(info), unsigned(DragOperationCopy));
    EXPECT_TRUE(router->dragDropped(info));
    EXPECT_EQ(track->calls, (std::vector<std::string>{"entered", "perform:payload", "ended"}));

    // A type nobody below registered goes to the window itself; an unknown type to nobody.
    EXPECT_EQ(router->targetAt(makePoint(20, 120), {QStringLiteral("WindowOnly")}), window.get());
    EXPECT_EQ(router->targetAt(makePoint(20, 120), {QStringLiteral("Unknown")}), nullptr);

    // A hidden view takes no drags.
    entry->hide();
    EXPECT_EQ(router->targetAt(makePoint(20, 120), {QStringLiteral("DragViewAudioItemPasteboard")}), track);
}

TEST(DragRouter, RefusedDropIsNotPerformedAndExitEndsTheDrag)
{
    auto window = std::make_unique<DropView>(makeRect(0, 0, 100, 100), DragOperationNone);
    window->registerForDraggedTypes({QStringLiteral("T")});
    DragRouter* router = DragRouter::routerFor(window.get());
    auto info = dragOf(QStringLiteral("T"), makePoint(5, 5));
    router->dragMoved(info);
    EXPECT_FALSE(router->dragDropped(info));
    EXPECT_EQ(window->calls, (std::vector<std::string>{"entered", "exited", "ended"}));

    // Leaving the window does not end the drag: it may come back.
    window->calls.clear();
    // The previous drag has ended, so the next move counts as a new entering and picks up this
    // answer.
    window->answer = DragOperationMove;
    router->dragMoved(info);
    router->dragExited(info);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"entered", "exited"}));
    EXPECT_EQ(router->currentTarget(), nullptr);
    // Static, so it needs no router: it reaches the view that was entered even though
    // currentTarget is already null.
    DragRouter::dragSessionEnded();
    EXPECT_EQ(window->calls, (std::vector<std::string>{"entered", "exited", "ended"}));
    DragRouter::dragSessionEnded(); // once only
    EXPECT_EQ(window->calls.size(), 3u);
}

TEST(DragRouter, UpdatesFollowARefusalAndEveryDestinationHearsTheEnd)
{
    // Adds a settable answer to updates. Its default, DragOperationNotAnswered, keeps the answer
    // given on entering.
    struct Counting : DropView {
        using DropView::DropView;
        unsigned updateAnswer = DragOperationNotAnswered;
        unsigned draggingUpdated(const DraggingInfo&) override
        {
            calls.push_back("updated");
            return updateAnswer;
        }
    };
    auto window = std::make_unique<View>(makeRect(0, 0, 300, 100));
    auto* track = new Counting(makeRect(0, 0, 300, 100), DragOperationNone);
    auto* entry = new Counting(makeRect(100, 10, 50, 80), DragOperationCopy);
    window->addSubview(track);
    // The entry covers x 100 to 150 of the track, so the points at x 20 and 250 hit the track
    // alone and x 120 hits the entry.
    track->addSubview(entry);
    track->registerForDraggedTypes({QStringLiteral("T")});
    entry->registerForDraggedTypes({QStringLiteral("T")});
    DragRouter* router = DragRouter::routerFor(window.get());

    // Entered answers none, yet updates come, and a later answer counts.
    auto info = dragOf(QStringLiteral("T"), makePoint(20, 50));
    EXPECT_EQ(router->dragMoved(info), unsigned(DragOperationNone));
    track->updateAnswer = DragOperationGeneric;
    EXPECT_EQ(router->dragMoved(info), unsigned(DragOperationGeneric));
    // Into a registered subview: the track is told the drag left it.
    info.location = makePoint(120, 50);
    EXPECT_EQ(router->dragMoved(info), unsigned(DragOperationCopy));
    EXPECT_EQ(track->calls, (std::vector<std::string>{"entered", "updated", "exited"}));
    // Back out and dropped on the track: performed there, and both hear the end, once.
    info.location = makePoint(250, 50);
    router->dragMoved(info);
    // Both moves are needed: the first enters the track again and gets none, the second is an
    // update that answers generic. After only the first, the drop would be refused.
    router->dragMoved(info);
    EXPECT_TRUE(router->dragDropped(info));
    EXPECT_EQ(track->calls, (std::vector<std::string>{"entered", "updated", "exited", "entered", "updated",
                                                      "perform:payload", "ended"}));
    // The entry was not the target at the drop, but it had been entered during this drag and so
    // gets ended too, without a second exited.
    EXPECT_EQ(entry->calls, (std::vector<std::string>{"entered", "exited", "ended"}));

    // A last answer of none: no perform, the target is told the drag left.
    track->calls.clear();
    track->updateAnswer = DragOperationNone;
    router->dragMoved(info);
    router->dragMoved(info);
    EXPECT_FALSE(router->dragDropped(info));
    EXPECT_EQ(track->calls, (std::vector<std::string>{"entered", "updated", "exited", "ended"}));
}

TEST(DragRouter, AnotherProgramsDragEndsWhenItLeavesTheWindow)
{
    auto window = std::make_unique<DropView>(makeRect(0, 0, 200, 100), DragOperationCopy);
    window->registerForDraggedTypes({QStringLiteral("T")});
    Pasteboard pb;
    pb.setData(QStringLiteral("T"), "bytes");
    // Qt's drag events point at the mime data without owning it, so it has to live until the last
    // event has been sent.
    std::unique_ptr<QMimeData> mime(pb.toMimeData());
    QDragEnterEvent enter(QPoint(30, 30), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    QDragLeaveEvent leave;
    QApplication::sendEvent(window.get(), &leave);
    // No call to dragSessionEnded is made here. The drag was not started by DragSession, so
    // leaving the window has to deliver ended as well.
    EXPECT_EQ(window->calls, (std::vector<std::string>{"entered", "exited", "ended"}));
}

TEST(DragSession, RecorderKeepsWhatWouldBeDragged)
{
    // While the recorder exists, start hands it the request and returns the operation given here
    // instead of running a drag.
    DragRecorder recorder(DragOperationMove);
    QImage image(8, 6, QImage::Format_ARGB32);
    EXPECT_EQ(DragSession::start(QStringLiteral("DragViewTextItemPasteboard"), "items", image, makePoint(2, 3)),
              unsigned(DragOperationMove));
    ASSERT_EQ(recorder.requests().size(), 1u);
    const DragRequest& r = recorder.requests()[0];
    EXPECT_EQ(r.type, QStringLiteral("DragViewTextItemPasteboard"));
    EXPECT_EQ(r.data, QByteArray("items"));
    EXPECT_EQ(r.image.size(), QSize(8, 6));
    EXPECT_EQ(r.hotSpot, makePoint(2, 3));
}

TEST(Pasteboard, TravelsThroughQtMimeData)
{
    Pasteboard pb;
    // The length is passed because the first byte is zero; read as a C string, the array would
    // come out empty.
    pb.setData(QStringLiteral("TORV_Quartz_Preview_Drag"), QByteArray("\x00\x01", 2));
    pb.setFilenames({QStringLiteral("/m/a.jpg"), QStringLiteral("/m/b c.mov")});
    std::unique_ptr<QMimeData> mime(pb.toMimeData());
    const Pasteboard back = Pasteboard::fromMimeData(mime.get());
    EXPECT_EQ(back.data(QStringLiteral("TORV_Quartz_Preview_Drag")), QByteArray("\x00\x01", 2));
    EXPECT_EQ(back.filenames(), (QStringList{"/m/a.jpg", "/m/b c.mov"}));
    EXPECT_EQ(back.availableTypeFromArray({QStringLiteral("Nope"), kFilenamesPboardType}), kFilenamesPboardType);
    // Mime data made elsewhere does not pass for this process's drag.
    EXPECT_FALSE(DragSession::isDragFromThisProcess(mime.get()));
}

TEST(DragRouter, ViewRegisteredBeforeJoiningAWindowUsesTheWindowsRouter)
{
    auto window = std::make_unique<View>(makeRect(0, 0, 200, 200));
    auto* v = new DropView(makeRect(0, 0, 50, 50), DragOperationCopy);
    v->registerForDraggedTypes({QStringLiteral("T")}); // still a window of its own here
    window->addSubview(v);
    // Joining the window gives up the view's own router and its acceptDrops flag. Qt offers a drag
    // to the nearest widget that accepts drops, so a flag left on would keep the events from the
    // window's router.
    EXPECT_EQ(DragRouter::routerFor(v), nullptr);
    EXPECT_FALSE(v->acceptDrops());
    DragRouter* router = DragRouter::routerFor(window.get());
    ASSERT_NE(router, nullptr);
    EXPECT_EQ(router->targetAt(makePoint(10, 10), {QStringLiteral("T")}), v);
}

TEST(DragRouter, QtDragEventsReachTheDestinationInBottomLeftCoordinates)
{
    struct Probe : DropView {
        using DropView::DropView;
        Point where;
        // Starts true so that the false expected below proves performDragOperation has run.
        bool fromUs = true;
        bool performDragOperation(const DraggingInfo& info) override
        {
            where = info.draggingLocation();
            fromUs = info.draggingSourceIsThisProcess();
            return DropView::performDragOperation(info);
        }
    };
    auto window = std::make_unique<View>(makeRect(0, 0, 200, 100));
    auto* v = new Probe(makeRect(0, 0, 200, 50), DragOperationCopy); // the lower half
    window->addSubview(v);
    v->registerForDraggedTypes({QStringLiteral("T")});

    Pasteboard pb;
    pb.setData(QStringLiteral("T"), "bytes");
    std::unique_ptr<QMimeData> mime(pb.toMimeData());
    const QPoint qtPos(30, 90); // 10 above the bottom edge
    QDragEnterEvent enter(qtPos, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(qtPos), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Qt counts y downwards, so 90 in a window 100 high becomes 10. The view sits at the window's
    // origin, so its own coordinates would give the same point.
    EXPECT_EQ(v->where, makePoint(30, 10));
    EXPECT_FALSE(v->fromUs); // not started by DragSession in this process
    EXPECT_EQ(v->calls, (std::vector<std::string>{"entered", "perform:bytes", "ended"}));
}
