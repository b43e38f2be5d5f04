#pragma once
// The data of an entry's transition tile: its frame in the track, whether the track shows it,
// and the chosen and drop-offered looks it mirrors from its entry. Archived as
// "TransitionViewItem" with no keys of its own; read back it is neither chosen nor highlighted.
//
// Threads: main thread only.
#include "foundation/Geometry.h"
#include "foundation/KeyedArchiver.h"

#include <functional>

class KeyedUnarchiver;

class TransitionViewItemModel : public Archivable {
public:
    static constexpr double kSize = 28;

    TransitionViewItemModel() = default;
    explicit TransitionViewItemModel(KeyedUnarchiver&) {}

    Rect frame() const { return m_frame; }
    void setFrameOrigin(const Point& origin) { m_frame.origin = origin; }
    void setFrame(const Rect& frame) { m_frame = frame; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool isChoose_() const { return m_isChoose; }
    void setIsChoose_(bool chosen)
    {
        m_isChoose = chosen;
        display();
    }
    bool isAccept_() const { return m_isAccept; }
    void setIsAccept_(bool accept)
    {
        m_isAccept = accept;
        display();
    }

    void setDisplayHook(std::function<void()> hook) { m_displayHook = std::move(hook); }
    void display() const
    {
        if (m_displayHook)
            m_displayHook();
    }

    QString archiveClassName() const override { return QStringLiteral("TransitionViewItem"); }
    void encodeWithCoder(KeyedArchiver&) override {}

private:
    Rect m_frame = makeRect(0, 0, kSize, kSize);
    bool m_hidden = true;
    bool m_isChoose = false;
    bool m_isAccept = false;
    std::function<void()> m_displayHook;
};
