#pragma once
// The header of one project: what the project browser shows without opening the project and
// what the main window restores from it. Archived on its own as the root of the project
// folder's "ProjectInfo", apart from the much larger timeline archive "ProjectData".
//
// The creation date ("yyyy-MM-dd HH:mm:ss", local time) is the project's identity: it names the
// project's folder and matches headers, tiles and folders. Every archive re-stamps the
// modification date, in the header object as well as in the file.
//
// Threads: main thread only.
#include "foundation/Geometry.h"
#include "foundation/KeyedArchiver.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class KeyedUnarchiver;

class ProjectInfoItem : public Archivable {
public:
    // A new header: created now, modified at the same moment, "New Project", 0 s, 1280 x 720,
    // no picture, the cut-to-fill flag off and the zoom 1.0.
    ProjectInfoItem();
    // Missing keys read as nothing, 0, false or 0.0 (not the new-header values); numbers that
    // are not finite, or negative where only sizes make sense, read as 0; a string ends at a NUL.
    explicit ProjectInfoItem(KeyedUnarchiver& coder);

    QString strProjectCreationDate() const { return m_strProjectCreationDate; }
    void setStrProjectCreationDate(const QString& v) { m_strProjectCreationDate = v; }
    QString strProjectModificationDate() const { return m_strProjectModificationDate; }
    void setStrProjectModificationDate(const QString& v) { m_strProjectModificationDate = v; }
    QString strProjectName() const { return m_strProjectName; }
    void setStrProjectName(const QString& v) { m_strProjectName = v; }
    // Seconds of timeline.
    qint64 iProjectLength() const { return m_iProjectLength; }
    void setIProjectLength(qint64 v) { m_iProjectLength = v; }
    Size szProjectResolution() const { return m_szProjectResolution; }
    void setSzProjectResolution(const Size& v) { m_szProjectResolution = v; }
    QImage imgPreviewImage() const { return m_imgPreviewImage; }
    void setImgPreviewImage(const QImage& v) { m_imgPreviewImage = v; }
    bool bKeepStandardRatio() const { return m_bKeepStandardRatio; }
    void setBKeepStandardRatio(bool v) { m_bKeepStandardRatio = v; }
    double dSlideZoomValue() const { return m_dSlideZoomValue; }
    void setDSlideZoomValue(double v) { m_dSlideZoomValue = v; }

    // The date form, "yyyy-MM-dd HH:mm:ss" of the current moment in local time.
    static QString currentDateString();
    static QString dateString(const QDateTime& moment);
    // Whether the text is exactly a date of that form naming a real moment: only such a name is
    // a project folder (nothing else can escape the store folder or name it).
    static bool isProjectDateName(const QString& text);

    QString archiveClassName() const override { return QStringLiteral("ProjectInfoItem"); }
    // Stamps the modification date first, then writes the "PI_" keys in their order.
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    QString m_strProjectCreationDate;
    QString m_strProjectModificationDate;
    QString m_strProjectName;
    qint64 m_iProjectLength = 0;
    Size m_szProjectResolution;
    QImage m_imgPreviewImage;
    bool m_bKeepStandardRatio = false;
    double m_dSlideZoomValue = 0;
};

using ProjectInfoItemPtr = std::shared_ptr<ProjectInfoItem>;

// Registers ProjectInfoItem with the keyed archive's class registry (and the model's records,
// which a project's timeline holds). Safe to call more than once.
void registerLibraryArchiveClasses();

// While alive, the project dates read this clock instead of the system's local time.
class ProjectDateOverride {
public:
    explicit ProjectDateOverride(std::function<QDateTime()> now);
    ~ProjectDateOverride();
    ProjectDateOverride(const ProjectDateOverride&) = delete;
    ProjectDateOverride& operator=(const ProjectDateOverride&) = delete;
};
