#pragma once
// An item of the text track: its text and style, its text template and timing, and the
// centre of the text box on the picture (fractions of width and height, from the bottom left).
#include "foundation/KeyedArchiver.h"
#include "model/items/GuardedRecord.h"
#include "model/items/TemplateItem.h"
#include "model/items/TextItem.h"

#include <QVariantMap>
#include <memory>

class KeyedUnarchiver;

class TextLineItem : public Archivable, protected GuardedRecord {
public:
    // New text and template records with their defaults, centred at (0.5, 0.5).
    TextLineItem();
    // Absent numbers read 0; an absent text or template record decodes as a new default one.
    explicit TextLineItem(KeyedUnarchiver& coder);

    static std::shared_ptr<TextLineItem> itemWithText(const QString& text);

    std::shared_ptr<TextItem> oTextItem() const { return read(m_oTextItem); }
    std::shared_ptr<TemplateItem> oTemplateItem() const { return read(m_oTemplateItem); }
    double dPositionX() const { return read(m_dPositionX); }
    void setDPositionX(double v) { write(m_dPositionX, v); }
    double dPositionY() const { return read(m_dPositionY); }
    void setDPositionY(double v) { write(m_dPositionY, v); }

    // Only text templates.
    bool canAcceptInfoDic(const QVariantMap& info) const;
    // Resets the move-in and move-out and takes the template's name; the length stays.
    void updateTheInfoDic(const QVariantMap& info);

    QString textContent() const;
    QString templateName() const;
    void setRenderDuration(double seconds);
    double rendertDuration() const;
    // {"QuartzType": "QuartzType_Text", "QuartzName": the template name}.
    QVariantMap textRenderInfoDic() const;

    QString archiveClassName() const override { return QStringLiteral("TextLineItem"); }
    void encodeWithCoder(KeyedArchiver& coder) override;

private:
    std::shared_ptr<TextItem> m_oTextItem;
    std::shared_ptr<TemplateItem> m_oTemplateItem;
    double m_dPositionX = 0;
    double m_dPositionY = 0;
};
