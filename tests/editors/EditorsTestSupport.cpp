/*
 * Supplies the editor tests with simulated typing, sample records and an inspector wired to a
 * gallery and a recording delegate.
 */
#include "EditorsTestSupport.h"

#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "model/items/PhotoLineItemVideo.h"

#include <QApplication>
#include <QTest>

namespace editorstest {

void typeInto(TextField* field, const QString& text, bool confirm)
{
    // Selecting everything makes the typed text replace the old value instead of adding to it.
    field->selectAll();
    // Empty text would send no key at all, so Backspace deletes the selection instead.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
    if (confirm)
        QTest::keyClick(field, Qt::Key_Return);
}

std::shared_ptr<PhotoLineItemImage> makePhoto()
{
    return std::make_shared<PhotoLineItemImage>(QStringLiteral("/nonexistent/photo.jpg"), QString());
}

std::shared_ptr<PhotoLineItemVideo> makeClip()
{
    return std::make_shared<PhotoLineItemVideo>(QStringLiteral("/nonexistent/clip.mov"));
}

std::shared_ptr<PhotoLineItemText> makeTextSlide()
{
    return std::make_shared<PhotoLineItemText>(QStringLiteral("Hello"));
}

InspectorFixture::InspectorFixture()
{
    // The gallery gets its template store before the inspector is given the gallery.
    gallery.setORenderController(&tree.store());
    inspector.setVCtrlQuartzPreviewController(&gallery);
    inspector.setODelegate(&delegate);
}

InspectorFixture::~InspectorFixture() = default;

void InspectorFixture::show(double width, double height)
{
    View* v = inspector.view();
    v->setFrame(makeRect(0, 0, width, height));
    v->show();
    // Lets pending show and layout events run before a test touches the controls.
    QApplication::processEvents();
}

} // namespace editorstest
