#pragma once
// The picture of one text-track item at a time from its start, through its text template.
// No lock of its own: the text overlay uses it under the text set-up lock.
#include "foundation/Geometry.h"
#include "picture/CIImage.h"

#include <memory>

class RenderController;
class TextLineItem;
class TextRenderer;

class TextRenderController {
public:
    // Bound to the given template store (not owned); g_renderController when none is given.
    explicit TextRenderController(const RenderController* store = nullptr);
    ~TextRenderController();
    TextRenderController(const TextRenderController&) = delete;
    TextRenderController& operator=(const TextRenderController&) = delete;

    const RenderController* oRenderController() const { return m_oRenderController; }
    void setORenderController(const RenderController* store) { m_oRenderController = store; }

    // Makes the text renderer for the item's template at the size and sets its text ports from
    // the item. The item is held until the next set-up.
    void setupWith(const std::shared_ptr<TextLineItem>& item, const Size& size, int renderType);
    // The text picture at seconds from the item's start, at that fraction of the item's
    // duration (0 for a duration of 0); nothing without an item or a renderer.
    CIImage snapshotImageAtTime(double seconds);
    // The fraction of the item's duration at seconds from its start.
    double fractionAtTime(double seconds) const;

    const std::shared_ptr<TextLineItem>& oTextLineItem() const { return m_oTextLineItem; }
    TextRenderer* oTextRenderer() const { return m_oTextRenderer.get(); }
    Size szDisplaySize() const { return m_szDisplaySize; }

private:
    Size m_szDisplaySize;
    int m_enumRenderType = 0;
    const RenderController* m_oRenderController = nullptr;
    std::shared_ptr<TextLineItem> m_oTextLineItem;
    std::unique_ptr<TextRenderer> m_oTextRenderer;
    // The composition is a pure function of its ports: the same fraction gives the same picture.
    bool m_hasLast = false;
    double m_lastFraction = 0;
    CIImage m_lastPicture;
};
