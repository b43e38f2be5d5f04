/*
 * Runs a foldable editor panel: it wires the title, the body, an optional picker and the text
 * fields of its layout, and keeps seconds fields in step with their sliders. Moving a slider
 * rewrites its fields; ending an edit goes the other way, through endInTextField with the slider's
 * range, and then sets the slider. Each direction finishes by calling a hook. One saved string,
 * shared by all fields, carries the old text from the start of an edit to its end.
 */
#include "editors/EditPanelController.h"

#include "foundation/Color.h"
#include "appkit/Slider.h"
#include "editors/EditorViews.h"
#include "editors/NormalDisplayView.h"
#include "editors/TopTitleView.h"
#include "render/gallery/QuartzPreviewController.h"
#include "render/gallery/SinglePreviewController.h"

using namespace ViewControllerCommon;

EditPanelController::EditPanelController(const QString& layoutName, const QString& title, qint64 expandedHeight,
                                         int pickerKind, QObject* parent)
    : ViewController(layoutName, parent), m_title(title), m_expandedHeight(expandedHeight), m_pickerKind(pickerKind)
{
    registerEditorViews();
    // A negative kind means a panel without a picker, which is why later uses test the pointer.
    if (m_pickerKind >= 0) {
        m_vCtrlSinglePreviewController = new SinglePreviewController(this);
        m_vCtrlSinglePreviewController->setODelegate(this);
    }
}

// The loaded check keeps a panel that was never displayed from loading its layout just to delete
// it.
EditPanelController::~EditPanelController()
{
    // The panel's controls call back into it; they go with it even when its view was placed in
    // a window that lives on.
    if (isViewLoaded())
        delete view();
}

TopTitleView* EditPanelController::vTopTitleView()
{
    // Called for its effect: loading the layout leads to awakeFromNib, which fills the outlet. The
    // result is still null when the layout has no such view.
    view();
    return m_vTopTitleView;
}

NormalDisplayView* EditPanelController::vBackgroundView()
{
    view();
    return m_vBackgroundView;
}

void EditPanelController::setGallery(QuartzPreviewController* gallery)
{
    if (m_vCtrlSinglePreviewController)
        m_vCtrlSinglePreviewController->setOQuartzPreviewController(gallery);
}

void EditPanelController::awakeFromNib()
{
    View* root = view();
    QuartzPreviewController::adoptLayoutFrames(root);
    // Reaches the fields that exist at this point; one created later needs its delegate set
    // separately to take part in the editing calls below.
    for (TextField* field : root->findChildren<TextField*>())
        field->setDelegate(this);

    m_vTopTitleView = outlet<TopTitleView>(QStringLiteral("vTopTitleView"));
    m_vBackgroundView = outlet<NormalDisplayView>(QStringLiteral("vBackgroundView"));
    if (m_vTopTitleView) {
        m_vTopTitleView->updateTitle(m_title);
        m_vTopTitleView->setIBackViewHight(m_expandedHeight);
        // Header and body keep their distance to the panel's top when it folds to 20 points.
        m_vTopTitleView->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
        connect(m_vTopTitleView, &TopTitleView::bIsExpansionChanged, this, [this](bool expanded) {
            if (m_vBackgroundView)
                m_vBackgroundView->setHidden(!expanded);
        });
    }
    if (m_vBackgroundView) {
        m_vBackgroundView->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
        m_vBackgroundView->setEnumContentType(0);
        m_vBackgroundView->setClDisplayColor(colorWithRGBA(0.16, 0.16, 0.16, 1));
        m_vBackgroundView->setNeedsDisplay();
    }
    if (m_vCtrlSinglePreviewController) {
        if (auto* holder = outlet<View>(QStringLiteral("vSinglePreviewView"))) {
            // The picker fills its holder: the preview above, the pop-up along the bottom.
            View* picker = m_vCtrlSinglePreviewController->view();
            holder->addSubview(picker);
            const Rect b = holder->bounds();
            picker->setFrame(b);
            // A 200 x 150 holder gives the pop-up y 0 to 24 and the preview y 28 to 150. In a
            // holder lower than 28 points the preview's height stops at 0 instead of going
            // negative.
            constexpr double popUpHeight = 24, gap = 4;
            m_vCtrlSinglePreviewController->adjustPopupButtonFrame(makeRect(0, 0, b.size.width, popUpHeight));
            m_vCtrlSinglePreviewController->adjustPreviewViewFrame(
                makeRect(0, popUpHeight + gap, b.size.width, std::max(0.0, b.size.height - popUpHeight - gap)));
        }
        m_vCtrlSinglePreviewController->setupWithQuartzType(m_pickerKind);
    }
    // Comes last, so the hook finds outlets, field delegates and picker already set up.
    panelDidLoad();
}

void EditPanelController::commitFieldEditing()
{
    for (TextField* field : view()->findChildren<TextField*>())
        field->commitEditing();
}

void EditPanelController::controlTextDidBeginEditing(TextField* field)
{
    m_strTempStringValue = field->textBeforeEditing();
}

void EditPanelController::pairSecondsField(TextField* field, Slider* slider)
{
    if (!field)
        return;
    // A field without a slider is paired too: its edits are still handled as seconds, with the
    // default range. The pointers are plain, so both controls must outlive their use here.
    m_secondsFields.emplace_back(field, slider);
    if (slider)
        slider->setAction([this, slider] { secondsSliderMoved(slider); });
}

void EditPanelController::secondsSliderMoved(Slider* slider)
{
    // The loop doesn't stop at a match, since several fields may share a slider. Their text is set
    // before the hook runs.
    for (const auto& [field, paired] : m_secondsFields)
        if (paired == slider)
            showSeconds(field, slider->doubleValue());
    secondsSliderDidMove(slider);
}

void EditPanelController::controlTextDidEndEditing(TextField* field)
{
    for (const auto& [paired, slider] : m_secondsFields) {
        if (paired != field)
            continue;
        endInTextField(field, 1, rangeOf(slider), m_strTempStringValue, QString::fromLatin1(kSecondsSuffix));
        // The slider takes the value read back from the field after endInTextField, not the raw
        // typing, so the two agree.
        if (slider)
            slider->setDoubleValue(secondsIn(field));
        m_strTempStringValue.clear();
        secondsFieldDidEnd(field);
        return;
    }
    m_strTempStringValue.clear();
}

TextFieldValueRange EditPanelController::rangeOf(const Slider* slider)
{
    if (!slider)
        return {};
    return {true, slider->minValue(), slider->maxValue()};
}

void EditPanelController::showSeconds(TextField* field, double seconds)
{
    textFieldSetValue(field, seconds, 1, QString::fromLatin1(kSecondsSuffix));
}

double EditPanelController::secondsIn(const TextField* field)
{
    // Reads with the suffix that showSeconds writes; the two have to change together.
    return valueOfTextField(field, QString::fromLatin1(kSecondsSuffix));
}
