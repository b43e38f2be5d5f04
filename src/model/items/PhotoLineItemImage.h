#pragma once
// A still photo of the photo/video track: the photo file and its small preview copy (which may
// be the photo file itself), with its colour adjustment.
#include "model/items/PhotoLineItem.h"

class PhotoLineItemImage : public PhotoLineItem {
public:
    // Both paths with their file names; a new filter; the thumbnail from the small file, or from
    // the small copy's picture when the caller has it in memory (an import just made it).
    PhotoLineItemImage(const QString& sourceImagePath, const QString& smallImagePath, const QImage& smallPicture = {});
    // Reads the names (the last path component only; "", "." and ".." are refused) and the
    // filter record; the paths are set by updateProjectPathAfterIniting().
    explicit PhotoLineItemImage(KeyedUnarchiver& coder);

    static std::shared_ptr<PhotoLineItemImage> itemWithSourceImagePath(const QString& sourceImagePath,
                                                                       const QString& smallImagePath,
                                                                       const QImage& smallPicture = {});

    QString strSourceImagePath() const { return read(m_strSourceImagePath); }
    void setStrSourceImagePath(const QString& v) { write(m_strSourceImagePath, v); }
    QString strSourceImageName() const { return read(m_strSourceImageName); }
    void setStrSourceImageName(const QString& v) { write(m_strSourceImageName, v); }
    QString strSmallImagePath() const { return read(m_strSmallImagePath); }
    void setStrSmallImagePath(const QString& v) { write(m_strSmallImagePath, v); }
    QString strSmallImageName() const { return read(m_strSmallImageName); }
    void setStrSmallImageName(const QString& v) { write(m_strSmallImageName, v); }

    // The photo file, read anew on every call; the small copy likewise.
    CIImage sourceCIImageAtTime(double t) const;
    CIImage smallCIImageAtTime(double t) const;
    CIImage smallFilterCIImageWith(int quarterTurns) const override;

    void updateProjectPathAfterIniting(const QString& folder) override;

    QString archiveClassName() const override { return QStringLiteral("PhotoLineItemImage"); }
    // Writes the base keys, then links (else copies) the photo as "SourceImage<n>" and, when it
    // has a small copy of its own, that as "SmallImage<n>", and archives those names.
    void encodeWithCoder(KeyedArchiver& coder) override;

protected:
    CIImage rawSourceImage(double t) const override { return sourceCIImageAtTime(t); }
    CIImage rawSmallImage(double t) const override { return smallCIImageAtTime(t); }

private:
    void updateThumbnailFromSmallFile();

    QString m_strSourceImagePath;
    QString m_strSourceImageName;
    QString m_strSmallImagePath;
    QString m_strSmallImageName;
};
