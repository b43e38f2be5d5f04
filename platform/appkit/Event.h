#pragma once
// Mouse and key events as the views see them: locations in bottom-left coordinates and
// the original platform's modifier bits and virtual key codes.
#include "foundation/Geometry.h"

#include <QString>
#include <Qt>

class QInputEvent;

// Modifier bits. Command is the Control key here, Option is Alt, Control is Meta.
enum ModifierFlag : unsigned {
    ModifierShift = 0x20000,
    ModifierControl = 0x40000,
    ModifierOption = 0x80000,
    ModifierCommand = 0x100000,
};

unsigned modifierFlagsFromQt(Qt::KeyboardModifiers modifiers);

enum class MouseButton { Left, Right, Other };

struct MouseEvent {
    Point locationInWindow; // bottom-left of the top-level window
    Point location;         // in the receiving view's own coordinates
    int clickCount = 1;
    unsigned modifierFlags = 0;
    MouseButton button = MouseButton::Left;
    QPointF globalPosition; // Qt screen position, for popping menus up
    int trackingArea = 0;   // for entered/exited: the tracking area that fired (0: none)

    bool command() const { return modifierFlags & ModifierCommand; }
    bool shift() const { return modifierFlags & ModifierShift; }
    bool option() const { return modifierFlags & ModifierOption; }
};

// Virtual key codes the views test.
enum KeyCode : int {
    KeyCodeUnknown = -1,
    KeyCodeReturn = 36,
    KeyCodeTab = 48,
    KeyCodeSpace = 49,
    KeyCodeDelete = 51, // backspace
    KeyCodeEscape = 53,
    KeyCodeForwardDelete = 117,
    KeyCodeEqual = 24, // grows a motion frame
    KeyCodeMinus = 27, // shrinks it
    KeyCodeLeftArrow = 123,
    KeyCodeRightArrow = 124,
    KeyCodeDownArrow = 125,
    KeyCodeUpArrow = 126,
    KeyCodeKeypadEnter = 76,
};

int keyCodeFromQt(int qtKey);

struct KeyEvent {
    int keyCode = KeyCodeUnknown;
    QString characters;
    unsigned modifierFlags = 0;
    bool isRepeat = false;
};
