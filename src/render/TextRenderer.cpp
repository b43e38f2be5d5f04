/*
 * Copies a text item's content, font, position and template timings into port values and sets them
 * on the composition. Move-in and move-out become fractions, matching the fraction that the
 * snapshot takes as its time.
 */
#include "render/TextRenderer.h"

#include "model/items/TemplateItem.h"
#include "model/items/TextItem.h"
#include "model/items/TextLineItem.h"

#include <algorithm>
#include <cmath>

std::pair<double, double> TextRenderer::moveRatios(double moveIn, double moveOut, double duration)
{
    // Written as a negation so that a NaN duration is caught too.
    if (!(duration > 0) || !std::isfinite(duration))
        return {1.0, 1.0};
    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    const double in = std::min(finite(moveIn) / duration, 1.0);
    // Moves of 1 s and 2 s in 8 s give 0.125 and 0.75. With 6 s and 4 s they overlap: 0.75 and
    // 0.5, and the second is raised to 0.75.
    const double out = std::max(1.0 - finite(moveOut) / duration, in);
    return {in, out};
}

void TextRenderer::setupWith(const TextLineItem& item, int)
{
    // Parts the item lacks keep the defaults; without a template the duration is 0, so both ratios
    // become 1.
    TextPorts ports;
    if (const auto text = item.oTextItem()) {
        ports.content = text->strContent();
        ports.fontName = text->strFontName();
        ports.fontSize = text->dFontSize();
        ports.fontColor = text->clFontColor();
    }
    if (const auto tpl = item.oTemplateItem()) {
        ports.moveInDuration = tpl->dMoveInDuration();
        ports.moveOutDuration = tpl->dMoveOutDuration();
        ports.templateDuration = tpl->dDuration();
    }
    ports.x = item.dPositionX();
    ports.y = item.dPositionY();
    setupWith(ports);
}

void TextRenderer::setupWith(const TextPorts& ports)
{
    setValue(ports.content, QStringLiteral("Content"));
    setValue(ports.fontName, QStringLiteral("FontName"));
    setValue(ports.fontSize, QStringLiteral("FontSize"));
    // An invalid colour is not sent, which leaves the port as it was.
    if (ports.fontColor.isValid())
        setValue(ports.fontColor, QStringLiteral("FontColor"));
    const auto [in, out] = moveRatios(ports.moveInDuration, ports.moveOutDuration, ports.templateDuration);
    setValue(in, QStringLiteral("MoveIn"));
    setValue(out, QStringLiteral("MoveOut"));
    setValue(ports.x, QStringLiteral("X"));
    setValue(ports.y, QStringLiteral("Y"));
}

CIImage TextRenderer::snapshotCIImageAtTime(double time)
{
    return plainSnapshotAtTime(time);
}
