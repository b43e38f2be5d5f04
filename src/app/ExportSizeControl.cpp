/*
 * Carries a size picked in the pop-up or the custom size sheet to the rest of the window. Both
 * routes end in flushExportSize, which stores the size and updates the host and the pop-up, and
 * then in timerForInitExportSizeForPlay, which leaves the preview and the project change for
 * later. The global size is the fallback throughout: it answers when the pop-up is gone, shows no
 * size, or the new size is unusable.
 */
#include "app/ExportSizeControl.h"

#include "appkit/ModalSession.h"
#include "export/windows/CustomExportSizeWndController.h"
#include "foundation/RunLoopTimer.h"
#include "model/Globals.h"

#include <QComboBox>

#include <cmath>

namespace {

// The list as delivered holds this many items; only then is a custom size inserted.
constexpr int kDeliveredItemCount = 10;

// The finite test comes first because converting NaN or infinity to int is undefined. Sizes are
// used as whole pixels, so 0.5 counts as 0 and is refused.
bool isUsableSize(const Size& size)
{
    return std::isfinite(size.width) && std::isfinite(size.height) && int(size.width) > 0 && int(size.height) > 0;
}

} // namespace

QString ExportSizeControl::customItemTitle()
{
    return QStringLiteral("Custom Size...");
}

QStringList ExportSizeControl::defaultItemTitles()
{
    return {customItemTitle(),          QStringLiteral("1920*1080"), QStringLiteral("1280*720"),
            QStringLiteral("1024*576"), QStringLiteral("960*540"),   QStringLiteral("854*480"),
            QStringLiteral("640*360"),  QStringLiteral("1024*768"),  QStringLiteral("800*600"),
            QStringLiteral("640*480")};
}

QString ExportSizeControl::titleForSize(const Size& size)
{
    return QStringLiteral("%1*%2").arg(int(size.width)).arg(int(size.height));
}

ExportSizeControl::ExportSizeControl(ExportSizeHost& host, QObject* parent) : QObject(parent), host_(host)
{
}

ExportSizeControl::~ExportSizeControl() = default;

void ExportSizeControl::setPopUp(QComboBox* popExportSize)
{
    m_popExportSize = popExportSize;
    if (m_popExportSize && m_popExportSize->count() == 0)
        m_popExportSize->addItems(defaultItemTitles());
}

CustomExportSizeWndController& ExportSizeControl::customSizeSheet()
{
    if (!sheet_)
        sheet_ = std::make_unique<CustomExportSizeWndController>();
    return *sheet_;
}

Size ExportSizeControl::getExportSize() const
{
    if (!m_popExportSize)
        return g_exportSize();
    // "1280*720" splits into two parts. The custom entry has no asterisk, gives one part and so
    // falls back to the size in force.
    const QStringList parts = m_popExportSize->currentText().split(QLatin1Char('*'));
    if (parts.size() != 2)
        return g_exportSize();
    return makeSize(parts[0].toInt(), parts[1].toInt());
}

void ExportSizeControl::chooseExportSize()
{
    const Size current = g_exportSize();
    if (!m_popExportSize)
        return;
    if (m_popExportSize->currentIndex() != 0) {
        flushExportSize(getExportSize());
        const Size now = g_exportSize();
        // Picking the size already in force ends here, so it files no project change.
        if (int(now.width) == int(current.width) && int(now.height) == int(current.height))
            return;
        timerForInitExportSizeForPlay();
        return;
    }
    CustomExportSizeWndController& sheet = customSizeSheet();
    // The sheet can end after the control is gone; the guarded pointer turns that callback into
    // nothing.
    QPointer<ExportSizeControl> self(this);
    ModalSession::beginSheet(sheet.window(), host_.sheetParentWindow(), [self](int code) {
        if (self)
            self->exportSizeSheetDidEnd(code);
    });
    sheet.initExportInterface(g_exportSize());
}

void ExportSizeControl::exportSizeSheetDidEnd(int returnCode)
{
    // Code 0 takes the sheet's size. Another code flushes the current size again, which moves the
    // pop-up off the custom entry.
    const Size size = returnCode == 0 && sheet_ ? sheet_->getExportSize() : g_exportSize();
    flushExportSize(size);
    timerForInitExportSizeForPlay();
}

void ExportSizeControl::flushExportSize(const Size& size)
{
    // A header whose size key is missing reads 0 x 0: every export would fail at that size.
    const Size usable = isUsableSize(size) ? size : g_exportSize();
    setG_exportSize(usable);
    host_.displaySizeDidChange(usable);
    if (!m_popExportSize)
        return;
    const QString title = titleForSize(usable);
    int index = m_popExportSize->findText(title);
    if (index < 0) {
        // With ten items, 700*500 is inserted and makes eleven; a following 720*500 then retitles
        // item 1, so custom sizes do not pile up. A list of fewer than two items has no item 1 to
        // retitle.
        if (m_popExportSize->count() == kDeliveredItemCount || m_popExportSize->count() < 2)
            m_popExportSize->insertItem(1, title);
        else
            m_popExportSize->setItemText(1, title);
        index = 1;
    }
    m_popExportSize->setCurrentIndex(index);
}

void ExportSizeControl::timerForInitExportSizeForPlay()
{
    performAfterDelay(this, kInitDelay, [this] { initExportSizeForPlay(); });
}

void ExportSizeControl::initExportSizeForPlay()
{
    host_.flushPlayViewFrame();
    host_.changeTheProject();
}
