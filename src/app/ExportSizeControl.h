#pragma once
// The output size chooser of the main window (`popExportSize_`): item 0 opens the custom size
// sheet, the others are sizes titled "W*H". A size no item shows is inserted at index 1 while
// the list holds its ten delivered items, and retitles item 1 after that. Every new size goes to
// g_exportSize and the editors at once, and 0.05 s later reshapes the preview and files a
// project change.
//
// The window owns the control and its pop-up; the control owns the custom size sheet.
// Main thread only.
#include "foundation/Geometry.h"

#include <QObject>
#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <memory>

class CustomExportSizeWndController;
class QWidget;

class ExportSizeHost {
public:
    virtual ~ExportSizeHost() = default;
    // The three editors follow the new output size.
    virtual void displaySizeDidChange(const Size& size) { (void)size; }
    // The preview surface takes the output's shape.
    virtual void flushPlayViewFrame() {}
    virtual void changeTheProject() {}
    // The window the custom size sheet is attached to.
    virtual QWidget* sheetParentWindow() { return nullptr; }
};

class ExportSizeControl : public QObject {
public:
    static constexpr double kInitDelay = 0.05;
    // The pop-up as delivered: the custom entry, then nine sizes.
    static QStringList defaultItemTitles();
    static QString customItemTitle();
    static QString titleForSize(const Size& size);

    explicit ExportSizeControl(ExportSizeHost& host, QObject* parent = nullptr);
    ~ExportSizeControl() override;

    // Not owned (the window's); filled with the delivered items when empty.
    void setPopUp(QComboBox* popExportSize);
    QComboBox* popExportSize_() const { return m_popExportSize.data(); }

    void chooseExportSize();
    Size getExportSize() const;
    // A size that is not positive and finite (a header with the key missing) is ignored: the
    // current size stays.
    void flushExportSize(const Size& size);
    void exportSizeSheetDidEnd(int returnCode);
    void timerForInitExportSizeForPlay();
    void initExportSizeForPlay();

    CustomExportSizeWndController& customSizeSheet();

private:
    ExportSizeHost& host_;
    QPointer<QComboBox> m_popExportSize;
    std::unique_ptr<CustomExportSizeWndController> sheet_;
};
