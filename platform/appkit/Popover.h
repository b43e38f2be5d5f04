#pragma once
// A transient panel shown next to a rectangle of a view; it closes when the user clicks
// elsewhere. Dark heads-up-display look.
#include "foundation/Geometry.h"

#include <QPointer>
#include <QWidget>

class View;

class Popover : public QObject {
    Q_OBJECT
public:
    enum class Edge { MinY, MaxY, MinX, MaxX }; // the side of the rectangle it opens on

    explicit Popover(QObject* parent = nullptr);
    ~Popover() override;

    // Not owned until shown; while shown the popover's panel holds it.
    void setContentView(QWidget* content);
    QWidget* contentView() const { return m_content; }
    void showRelativeToRect(const Rect& rect, View* ofView, Edge edge);
    void close();
    bool isShown() const;
    QWidget* panel() const { return m_panel; }

signals:
    void didClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_content;
};
