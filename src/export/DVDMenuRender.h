#pragma once
// The DVD's motion menus encoded beside the title's render instead of after it. The menus show
// the title playing: their thumbnails come from the render's own pictures through a feed, so the
// menus need not wait for the finished title file. The videos wait in a folder of this run until
// the authoring takes them over; whatever is not taken goes with the run.
#include "export/DVDTitleFeed.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class BurnDVDWorkflow;
class Halvern;
struct BurnDVDWorkFactory;

class DVDMenuRender {
public:
    // None when the project has no menu, the title has no name yet (it is named after the
    // finished file then) or the title is not longer than the menu (the menu then shows it
    // looping, which only the finished file can give).
    static std::shared_ptr<DVDMenuRender> forTitle(const Halvern& dvd, const QString& titleName, double titleSeconds);
    DVDMenuRender(std::shared_ptr<Halvern> dvd, std::shared_ptr<DVDTitleFeed> feed);
    // Cancels a run, waits for it and removes its folder.
    ~DVDMenuRender();
    DVDMenuRender(const DVDMenuRender&) = delete;
    DVDMenuRender& operator=(const DVDMenuRender&) = delete;

    // What the title's render is to be shown: its export's frame tap.
    const std::shared_ptr<DVDTitleFeed>& feed() const { return feed_; }
    QString titleName() const;

    // Before start: replaces the makers of the encodes (a test seam).
    void setWorkFactory(BurnDVDWorkFactory factory);
    // Starts the encode on a thread of its own, in a folder under work. Once only.
    void start(const QString& work);
    // Ends the run (or a later take) and lets its files go. From any thread.
    void cancel();
    bool isRunning() const;
    double progress() const;
    // Until the run is over; at once when it never started.
    void waitUntilFinished();
    // After the run: moves menu index's video to path. True when the run wrote it, the run was
    // not cancelled and the move succeeded. Once the last is taken, cancel lets the rest go.
    bool takeMenuVideo(size_t index, const QString& path);

private:
    void run();

    std::shared_ptr<Halvern> dvd_;
    std::shared_ptr<DVDTitleFeed> feed_;
    std::shared_ptr<BurnDVDWorkflow> workflow_;
    std::thread thread_;
    mutable std::mutex lock_;
    std::condition_variable finished_;
    bool started_ = false;
    bool done_ = false;
    bool discarded_ = false;
};
