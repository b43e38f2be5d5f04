#pragma once
// The templates of one kind's folder, in loading order (the sorted recursive listing).
#include "render/QuartzItem.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QuartzController {
public:
    // Loads every property list below folder. Thumbnails are looked up beside the property list,
    // then at the same relative place below each of thumbnailFolders (the build's generated
    // resources keep them apart from the sources).
    QuartzController(const QString& folder, int type, const QStringList& thumbnailFolders = {});

    int enumQuartzType() const { return m_enumQuartzType; }
    const std::vector<std::shared_ptr<const QuartzItem>>& mtAryQuartzItems() const { return m_mtAryQuartzItems; }

    // For motions and subtitles "Custom.qtz" names the last item, whatever its name (nothing in
    // an empty folder); otherwise the first item of exactly that name, or nothing.
    const QuartzItem* getQuartzItemByName(const QString& name) const;

private:
    void setupQuartzWithquartzDictoryPath(const QString& folder, const QStringList& thumbnailFolders);

    int m_enumQuartzType;
    std::vector<std::shared_ptr<const QuartzItem>> m_mtAryQuartzItems;
};
