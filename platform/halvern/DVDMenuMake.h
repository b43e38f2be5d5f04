#pragma once
// Puts a menu's buttons, as subpictures, over its already encoded menu video.
#include "halvern/DVDMenu.h"
#include "halvern/HalvernWork.h"

#include <memory>

class DVDMenuMake : public HalvernWork {
public:
    DVDMenuMake() = default;

    // menu; path: the menu file to write; video: the encoded menu video; work: the work folder.
    void makeMenu(std::shared_ptr<DVDMenu> menu, const QString& path, const QString& video, const QString& work);

    // The subpicture description handed to the tool (written into the work folder).
    static QByteArray spumuxXml(const QString& highlightName, const QString& selectName,
                                const std::vector<QRect>& buttons, bool pal);

protected:
    bool run() override;

private:
    std::shared_ptr<DVDMenu> menu_;
    QString path_;
    QString video_;
    QString work_;
};
