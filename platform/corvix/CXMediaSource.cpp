/*
 * Pairs a path with values set by callers; the disk is consulted only in isDVD.
 */
#include "corvix/CXMediaSource.h"

#include <QDir>
#include <QFileInfo>

std::shared_ptr<CXMediaSource> CXMediaSource::mediaWithPath(const QString& path)
{
    // The private constructor rules out std::make_shared; shared ownership from the start is what
    // lets createMedias call shared_from_this.
    return std::shared_ptr<CXMediaSource>(new CXMediaSource(path));
}

std::vector<std::shared_ptr<CXMediaSource>> CXMediaSource::createMedias()
{
    return {shared_from_this()};
}

QString CXMediaSource::name() const
{
    // Only the last suffix is cut: "a.b.mov" gives "a.b".
    return QFileInfo(path_).completeBaseName();
}

bool CXMediaSource::isDVD() const
{
    const QFileInfo info(path_);
    return info.isDir() && QDir(path_).exists(QStringLiteral("VIDEO_TS"));
}

QVariant CXMediaSource::valueForKey(const QString& key) const
{
    return values_.value(key);
}

void CXMediaSource::setValueForKey(const QVariant& value, const QString& key)
{
    values_.insert(key, value);
}
