/*
 * Configures the shared text panel without an initial font name and forwards each reported change
 * to a delegate if present.
 */
#include "editors/PhotoTextViewController.h"

PhotoTextViewController::PhotoTextViewController(QObject* parent)
    : TextItemPanelController(
        {QStringLiteral("PhotoTextViewController"), kExpandedHeight, QStringLiteral("Text Here"), false, false},
        QString(), parent)
{
}

void PhotoTextViewController::reportTextItemChange()
{
    if (oDelegate())
        oDelegate()->updatePhotoTextItem();
}
