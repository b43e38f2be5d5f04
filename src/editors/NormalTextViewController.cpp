/*
 * Configures the shared text panel with a placeholder and the default font, and forwards each
 * reported change to a delegate if present.
 */
#include "editors/NormalTextViewController.h"

NormalTextViewController::NormalTextViewController(QObject* parent)
    : TextItemPanelController(
        {QStringLiteral("NormalTextViewController"), kExpandedHeight, QStringLiteral("Add Text Here"), true, true},
        defaultFontName(), parent)
{
}

void NormalTextViewController::reportTextItemChange()
{
    if (oDelegate())
        oDelegate()->updateNormalTextItem();
}
