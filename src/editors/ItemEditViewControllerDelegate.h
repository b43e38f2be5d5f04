#pragma once
// What the inspector tells the main window, and what the panels tell the inspector (which
// passes each message on unchanged). Every method has a "does not answer" default.
#include <QString>

class ItemEditViewControllerDelegate {
public:
    virtual ~ItemEditViewControllerDelegate() = default;

    // Template names picked in a panel's picker (a null name for the picker's "Custom" entry).
    virtual void updatePhotoMotionName(const QString& name) { (void)name; }
    virtual void updateTransitionName(const QString& name) { (void)name; }
    // "UpToDown", "DownToUp" or "Custom".
    virtual void updateTextMotionName(const QString& name) { (void)name; }
    virtual void updateSlideshowName(const QString& name) { (void)name; }
    virtual void updateTemplateName(const QString& name) { (void)name; }
    // The filter panel wrote a change into its record.
    virtual void filterDidChange() {}
    // A text panel wrote its text record.
    virtual void updatePhotoTextItem() {}
    virtual void updateNormalTextItem() {}
    // The panels have written their values; the inspector is about to hide.
    virtual void itemEditViewControllerWillEndEditting() {}
};
