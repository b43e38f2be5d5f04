#pragma once
// A thumbnail of one built-in DVD menu in the export window's menu strip. Pressing it
// chooses it; the notification "ChooseMenuItemDidChange" keeps one chosen at a time.
#include "appkit/View.h"

#include <QImage>
#include <memory>

class DVDMenu;

inline const QString kChooseMenuItemDidChange = QStringLiteral("ChooseMenuItemDidChange");

class SingleMenuViewDelegate {
public:
    virtual ~SingleMenuViewDelegate() = default;
    // The chosen menu, or none when the choice was withdrawn.
    virtual void chooseMenuItem(const std::shared_ptr<DVDMenu>& menu) { (void)menu; }
};

class SingleMenuView : public View {
    Q_OBJECT
public:
    explicit SingleMenuView(QWidget* parent = nullptr);
    explicit SingleMenuView(const Rect& frame, QWidget* parent = nullptr);
    ~SingleMenuView() override;

    SingleMenuViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(SingleMenuViewDelegate* delegate) { m_delegate = delegate; }
    std::shared_ptr<DVDMenu> dvdMenu() const { return m_dvdMenu; }
    void setDvdMenu(const std::shared_ptr<DVDMenu>& menu);
    bool isChoose() const { return m_isChoose; }
    void setIsChoose(bool chosen);

    // Chooses this thumbnail unless it is chosen already.
    void chooseTheItem();
    // Another thumbnail was chosen.
    void chooseDidChange();

    // Where the menu's picture is drawn.
    Rect imageRect() const;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;

private:
    const QImage& image();

    SingleMenuViewDelegate* m_delegate = nullptr;
    std::shared_ptr<DVDMenu> m_dvdMenu;
    QImage m_image;
    bool m_imageFetched = false;
    bool m_isChoose = false;
    bool m_observing = false;
};
