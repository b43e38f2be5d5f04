#pragma once
// What the three views of a project tile tell their tile controller. "Does not answer" defaults.
class ProjectTileDelegate {
public:
    virtual ~ProjectTileDelegate() = default;
    // From the background view.
    virtual void chooseProjectInfoView() {}
    virtual void openProjectInfoView() {}
    virtual void deleteProjectInfoView() {}
    // From the delete button.
    virtual void didBecomeDeletable() {}
    virtual void chooseProjectDeleteView() {}
    // From the name field, before it handles the click itself.
    virtual void chooseProjectTextField() {}
};
