/*
 * Holds one text item with its renderer and turns seconds into the fraction of the item's duration
 * that the composition takes. setupWith() comes first; until it finds a template, snapshots are
 * empty. The last picture is kept, so repeated requests for one fraction render once.
 */
#include "render/TextRenderController.h"

#include "model/Globals.h"
#include "model/items/TextLineItem.h"
#include "render/RenderController.h"
#include "render/TextRenderer.h"

#include <cmath>

TextRenderController::TextRenderController(const RenderController* store)
    : m_oRenderController(store ? store : g_renderController.load())
{
}

TextRenderController::~TextRenderController() = default;

void TextRenderController::setupWith(const std::shared_ptr<TextLineItem>& item, const Size& size, int renderType)
{
    m_oTextLineItem = item;
    m_szDisplaySize = size;
    m_enumRenderType = renderType;
    // The old renderer and picture go before any early return, so a failed set-up cannot show the
    // previous item's text.
    m_oTextRenderer.reset();
    m_hasLast = false;
    m_lastPicture = CIImage();
    if (!m_oTextLineItem || !m_oRenderController)
        return;
    QVariantMap info = m_oTextLineItem->textRenderInfoDic();
    info.insert(QStringLiteral("RenderingWidth"), size.width);
    info.insert(QStringLiteral("RenderingHeight"), size.height);
    m_oTextRenderer = m_oRenderController->textRenderWithInformation(info);
    if (m_oTextRenderer)
        m_oTextRenderer->setupWith(*m_oTextLineItem, renderType);
}

double TextRenderController::fractionAtTime(double seconds) const
{
    if (!m_oTextLineItem)
        return 0;
    const double duration = m_oTextLineItem->rendertDuration();
    // An item of no length (a missing key in an old archive) stays at its start.
    if (!std::isfinite(duration) || duration == 0)
        return 0;
    // Not limited to 0..1: 2 s of 8 s gives 0.25, and 10 s gives 1.25.
    const double fraction = seconds / duration;
    return std::isfinite(fraction) ? fraction : 0;
}

CIImage TextRenderController::snapshotImageAtTime(double seconds)
{
    if (!m_oTextLineItem || !m_oTextRenderer)
        return {};
    const double fraction = fractionAtTime(seconds);
    // The flag is needed because 0, the initial m_lastFraction, is also a real fraction.
    if (m_hasLast && fraction == m_lastFraction)
        return m_lastPicture;
    m_lastPicture = m_oTextRenderer->snapshotCIImageAtTime(fraction);
    m_lastFraction = fraction;
    m_hasLast = true;
    return m_lastPicture;
}
