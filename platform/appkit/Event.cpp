/*
 * Translates Qt's modifiers and key constants into the bits and virtual key codes used by the view
 * events; keys outside the table become KeyCodeUnknown.
 */
#include "appkit/Event.h"

// Modifiers without a bit here, such as Qt's keypad one, are dropped. Control with Shift gives
// 0x100000 | 0x20000 = 0x120000.
unsigned modifierFlagsFromQt(Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModifierShift;
    if (modifiers & Qt::ControlModifier)
        flags |= ModifierCommand;
    if (modifiers & Qt::AltModifier)
        flags |= ModifierOption;
    if (modifiers & Qt::MetaModifier)
        flags |= ModifierControl;
    return flags;
}

int keyCodeFromQt(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
        return KeyCodeReturn;
    case Qt::Key_Enter:
        return KeyCodeKeypadEnter;
    case Qt::Key_Tab:
        return KeyCodeTab;
    case Qt::Key_Space:
        return KeyCodeSpace;
    case Qt::Key_Backspace:
        return KeyCodeDelete;
    case Qt::Key_Escape:
        return KeyCodeEscape;
    case Qt::Key_Delete:
        return KeyCodeForwardDelete;
    // Both characters give one code, so only the modifiers or the text tell them apart.
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return KeyCodeEqual;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return KeyCodeMinus;
    case Qt::Key_Left:
        return KeyCodeLeftArrow;
    case Qt::Key_Right:
        return KeyCodeRightArrow;
    case Qt::Key_Down:
        return KeyCodeDownArrow;
    case Qt::Key_Up:
        return KeyCodeUpArrow;
    default:
        return KeyCodeUnknown;
    }
}
