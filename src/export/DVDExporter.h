#pragma once
// The front of DVD authoring: builds the DVD project from the export settings, gives the format
// the timeline is rendered in, then makes one title of the rendered file and runs the authoring
// workflow on a background thread while the main window polls and may cancel.
#include "corvix/CXFormat.h"
#include "export/BurnDVDWorkflow.h"

#include <QString>

#include <cstdint>
#include <memory>

class DVDBurn;
class DVDMenu;
class DVDMenuRender;
class DVDTitleData;
class Halvern;
class MediaData;
class QWidget;
class TimelineConverter;

class DVDExporter : public BurnDVDWorkflowDelegate {
public:
    DVDExporter();
    // A workflow still running is cancelled and no longer reports here.
    ~DVDExporter() override;
    DVDExporter(const DVDExporter&) = delete;
    DVDExporter& operator=(const DVDExporter&) = delete;

    // Drops any project and makes a new one: the menu (none: a DVD without menu), 8000 kbit/s,
    // 16:9 when aspect is 1 else 4:3, PAL when format is not 0, looped video.
    void buildDVDMenu(std::shared_ptr<DVDMenu> menu, int64_t aspect, int64_t format);
    // The project's output format; zeros without a project.
    CXFFMovieFileOutputFormat dvdVideoFormat() const;

    // Before the render starts: the menus are encoded beside it from its own pictures, when the
    // project has a menu and the title outlasts it. name: the title's name, as startBurnDVDVideo
    // will be given it; titleSeconds: the timeline's length. Without this, or when the name
    // given later differs, the menus are encoded after the render.
    void renderMenusBeside(TimelineConverter& converter, const QString& name, double titleSeconds);
    bool isRenderingMenus() const;

    // Starts authoring the rendered file into a DVD folder, or a disc image when the path's
    // extension is exactly "iso". Returns at once.
    void startBurnDVDVideo(const QString& videoPath, const QString& output, const QString& name);
    // The same, burning to a disc.
    void startBurnDVDVideo(const QString& videoPath, std::shared_ptr<DVDBurn> burner, const QString& name);

    // Before start: the user confirmed replacing what is at the output path; without it a taken
    // path gives the result a numbered name.
    void setReplaceExisting(bool replace) { replaceExisting_ = replace; }

    bool isFinished() const { return !dvd_; }
    double progress() const;
    // The authoring, and menus being encoded beside the render.
    void cancel();

    // BurnDVDWorkflowDelegate.
    void burnWorkflowFinished(BurnDVDWorkflow* workflow) override;
    QWidget* window() override { return exportProgressWnd(); }
    QWidget* exportProgressWnd() const;

    // A record of the file when it has video and lasts at least a second; none otherwise.
    static std::shared_ptr<MediaData> createMediaWithPath(const QString& path);
    static std::shared_ptr<DVDTitleData> createNewTitleByPath(const QString& path);
    // "<process temporary folder>/temp/dvd-temp-work"; empty when that folder is refused.
    static QString workFolderBase();

    const std::shared_ptr<Halvern>& dvd() const { return dvd_; }
    const std::shared_ptr<BurnDVDWorkflow>& workflow() const { return workflow_; }
    // The menus started by renderMenusBeside, for a workflow planned elsewhere.
    const std::shared_ptr<DVDMenuRender>& menusAhead() const { return menusAhead_; }
    QString outputfolder() const { return outputfolder_; }
    QString outputIso() const { return outputIso_; }
    bool isBurn() const { return isBurn_; }
    // Test seam: applied to each new workflow before it is planned.
    void setWorkflowSetup(std::function<void(BurnDVDWorkflow&)> setup) { workflowSetup_ = std::move(setup); }

private:
    void startWorkflow(const QString& videoPath, const QString& folder, const QString& iso,
                       std::shared_ptr<DVDBurn> burner, const QString& name);

    std::shared_ptr<Halvern> dvd_;
    QString outputIso_;
    bool isBurn_ = false;
    bool replaceExisting_ = false;
    std::shared_ptr<BurnDVDWorkflow> workflow_;
    std::shared_ptr<DVDMenuRender> menusAhead_;
    QString outputfolder_;
    std::function<void(BurnDVDWorkflow&)> workflowSetup_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
