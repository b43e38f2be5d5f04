#pragma once
// A media source: a file (or a DVD folder) that a movie opens.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <vector>

class CXMediaSource : public std::enable_shared_from_this<CXMediaSource> {
public:
    static std::shared_ptr<CXMediaSource> mediaWithPath(const QString& path);

    // The medias a movie opens from this source: the source itself for a plain file.
    std::vector<std::shared_ptr<CXMediaSource>> createMedias();

    QString path() const { return path_; }
    QString name() const;
    // No protected-content check is available; nothing is reported as protected.
    bool isDRM() const { return false; }
    // A folder holding "VIDEO_TS".
    bool isDVD() const;
    // Values set on the source, such as a DVD title set's "title_set.display_aspect_ratio" ("4:3", "16:9");
    // nothing is read from a DVD folder itself.
    QVariant valueForKey(const QString& key) const;
    void setValueForKey(const QVariant& value, const QString& key);

private:
    explicit CXMediaSource(QString path) : path_(std::move(path)) {}
    QString path_;
    QVariantMap values_;
};
