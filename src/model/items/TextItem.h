#pragma once
// A text and its style, used by the text-track items and by the text slides of old projects.
#include "foundation/KeyedArchiver.h"
#include "model/items/GuardedRecord.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

class KeyedUnarchiver;

class TextItem : public Archivable, protected GuardedRecord {
public:
    // "Text Here" in "Lucida Grande" at 60 points, white.
    TextItem();
    explicit TextItem(KeyedUnarchiver& coder);

    QString strContent() const { return read(m_strContent); }
    void setStrContent(const QString& v) { write(m_strContent, v); }
    QString strFontName() const { return read(m_strFontName); }
    void setStrFontName(const QString& v) { write(m_strFontName, v); }
    // Points at the text-box editor's base width of 592.
    double dFontSize() const { return read(m_dFontSize); }
    void setDFontSize(double v) { write(m_dFontSize, v); }
    QColor clFontColor() const { return read(m_clFontColor); }
    void setClFontColor(const QColor& v) { write(m_clFontColor, v); }

    // The four together under one lock, so a renderer never sees half an edit.
    void setTextAndStyle(const QString& content, const QString& fontName, double fontSize, const QColor& color);

    // {"Content", "FontName", "FontSize", "FontColor"}.
    QVariantMap makeInfoDictionary() const;
    // The same for "Text" in "Lucida Grande" at 60, white.
    static QVariantMap makePreviewInfoDictionary();

    QString archiveClassName() const override { return QStringLiteral("TextItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    QString m_strContent;
    QString m_strFontName;
    double m_dFontSize = 0;
    QColor m_clFontColor;
};
