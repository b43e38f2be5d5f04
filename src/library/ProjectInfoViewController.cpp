/*
 * Fills one project tile from a header and turns clicks, keys and text edits in its subviews into
 * calls on the delegate. The widget pointers are filled in only by awakeFromNib, so view() is
 * called, directly or through an accessor, before a widget is used from outside. Requests travel
 * from the subviews through the tile delegate methods to m_oDelegate, while the chosen and applied
 * looks are set from outside. A rename is tracked by m_strTempString, which holds a value from the
 * first keystroke to the end of editing, and it reaches the header only when the delegate agrees.
 */
#include "library/ProjectInfoViewController.h"

#include "library/LibraryArtwork.h"
#include "library/LibraryViews.h"
#include "library/ProjectDeleteView.h"
#include "library/ProjectInfoView.h"
#include "library/ProjectTextField.h"

#include <QPainter>

ProjectInfoViewController::ProjectInfoViewController(QObject* parent)
    : ViewController(QStringLiteral("ProjectInfoViewController"), parent)
{
    registerLibraryViews();
}

ProjectInfoViewController::~ProjectInfoViewController()
{
    // The field loses its focus when the view goes, after this part of the tile is gone.
    if (m_edtInfoName)
        m_edtInfoName->disconnect(this);
}

void ProjectInfoViewController::awakeFromNib()
{
    m_edtInfoName = outlet<ProjectTextField>(QStringLiteral("edtInfoName"));
    m_tldInfoLength = outlet<QLabel>(QStringLiteral("tldInfoLength"));
    m_tldInfoSize = outlet<QLabel>(QStringLiteral("tldInfoSize"));
    m_tldInfoDate = outlet<QLabel>(QStringLiteral("tldInfoDate"));
    m_vProjectInfoView = outlet<ProjectInfoView>(QStringLiteral("vProjectInfoView"));
    m_vTypeBackView = outlet<View>(QStringLiteral("vTypeBackView"));
    m_vPreviewBackView = outlet<View>(QStringLiteral("vPreviewBackView"));
    m_vDeleteBackView = outlet<ProjectDeleteView>(QStringLiteral("vDeleteBackView"));

    if (m_vProjectInfoView) {
        // The frames are copied by value here, so moving a back view later does not change the
        // rectangles held by the tile background.
        if (m_vTypeBackView)
            m_vProjectInfoView->setRctTypeFrame(m_vTypeBackView->frame());
        if (m_vPreviewBackView)
            m_vProjectInfoView->setRctPreviewFrame(m_vPreviewBackView->frame());
        m_vProjectInfoView->setODelegate(this);
        m_vProjectInfoView->setNeedsDisplay(true);
    }
    if (m_vDeleteBackView) {
        m_vDeleteBackView->setODelegate(this);
        m_vDeleteBackView->setImages(LibraryArtwork::imageNamed(QStringLiteral("PIVC_DeleteHighlight.png")),
                                     LibraryArtwork::imageNamed(QStringLiteral("PIVC_DeleteDarkness.png")));
    }
    if (m_edtInfoName) {
        m_edtInfoName->setOCustomDelegate(this);
        // Beginning an edit is the first change of the text; its end is the field's editing end.
        connect(m_edtInfoName, &QLineEdit::textEdited, this, [this] {
            if (!m_strTempString)
                controlTextDidBeginEditing();
        });
        // Qt can emit this for Return and again when the focus goes; the second call finds
        // m_strTempString empty and does nothing.
        connect(m_edtInfoName, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
    }
}

void ProjectInfoViewController::updateInterfaceWith(const ProjectInfoItemPtr& header)
{
    view();
    m_oProjectInfo = header;
    if (!header)
        return;
    if (m_vProjectInfoView)
        m_vProjectInfoView->setImgTypeImage(LibraryArtwork::imageNamed(QStringLiteral("PIVC_ProjectFolder.icns")));
    // While an edit runs the field keeps what the user has typed. Otherwise the new text also
    // becomes the name that the next edit starts from.
    if (m_edtInfoName && !m_strTempString) {
        m_edtInfoName->setText(header->strProjectName().isNull() ? QString(QLatin1String(""))
                                                                 : header->strProjectName());
        m_textAtFocus = m_edtInfoName->text();
    }
    if (m_tldInfoLength)
        m_tldInfoLength->setText(lengthText(header->iProjectLength()));
    if (m_tldInfoSize)
        m_tldInfoSize->setText(sizeText(header->szProjectResolution()));
    if (m_tldInfoDate)
        m_tldInfoDate->setText(header->strProjectCreationDate());
}

QString ProjectInfoViewController::lengthText(qint64 seconds)
{
    // Only minutes and seconds wrap: 3725 seconds give 01:02:05, and 360000 seconds give
    // 100:00:00.
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

QString ProjectInfoViewController::sizeText(const Size& size)
{
    // The casts cut toward zero and do not round, so 1919.9 by 1080 reads 1919x1080.
    return QString::asprintf("%lldx%lld", static_cast<long long>(size.width), static_cast<long long>(size.height));
}

void ProjectInfoViewController::updatePreviewImage(const QImage& image)
{
    view();
    ProjectInfoView* v = m_vProjectInfoView;
    if (!v)
        return;
    v->setImgPreviewImage(image);
    // A null image has to leave here, because its height is a divisor further down. With a zero
    // radius there is nothing to round, so only the plain preview is kept.
    if (image.isNull() || v->dPreviewRadius() == 0) {
        v->setImgMaskedImage(QImage());
        return;
    }
    const Size box = m_vPreviewBackView ? m_vPreviewBackView->bounds().size : v->rctPreviewFrame().size;
    const double W = box.width, H = box.height;
    if (W < 1 || H < 1)
        return;
    // Scaled to fill the box and centred: the overflow is cut off equally on both sides.
    const double a = W / H;
    // The image's shape p against the box's shape a decides which side overflows. In a 160x90 box,
    // a 400x300 image is narrower, so it is drawn 160x120 from y = -15; a 200x100 image is wider,
    // so it is drawn 180x90 from x = -10.
    const double p = double(image.width()) / image.height();
    const double w = p > a ? H * p : W;
    const double h = p > a ? H : W / p;
    const QRectF drawn((W - w) / 2, (H - h) / 2, w, h);

    const QSize pixels{int(W), int(H)};
    QImage masked(pixels, QImage::Format_ARGB32_Premultiplied);
    masked.fill(Qt::transparent);
    QPainter painter(&masked);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0),
                      ProjectInfoView::roundedMask(makeSize(pixels.width(), pixels.height()), v->dPreviewRadius()));
    // SourceIn keeps the picture only where the mask already has alpha, so the mask must be
    // painted first. The picture takes over the smooth edge of the corners.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.drawImage(drawn, image);
    painter.end();
    v->setImgMaskedImage(masked);
}

bool ProjectInfoViewController::isRelatedTo(const ProjectInfoItem& header) const
{
    // Two header objects match when their creation dates are equal, so another copy of the same
    // project's header is recognised too. Without a header nothing matches.
    return m_oProjectInfo && m_oProjectInfo->strProjectCreationDate() == header.strProjectCreationDate();
}

void ProjectInfoViewController::getChoosen()
{
    if (vProjectInfoView())
        m_vProjectInfoView->makeViewChoosenOrNot(true);
}

void ProjectInfoViewController::loseChoosen()
{
    if (vProjectInfoView())
        m_vProjectInfoView->makeViewChoosenOrNot(false);
}

bool ProjectInfoViewController::isChoosen()
{
    return vProjectInfoView() && m_vProjectInfoView->bIsChoosen();
}

void ProjectInfoViewController::getApplied()
{
    if (vProjectInfoView())
        m_vProjectInfoView->makeViewAppliedOrNot(true);
}

void ProjectInfoViewController::loseApplied()
{
    if (vProjectInfoView())
        m_vProjectInfoView->makeViewAppliedOrNot(false);
}

bool ProjectInfoViewController::isApplied()
{
    return vProjectInfoView() && m_vProjectInfoView->bIsApplied();
}

void ProjectInfoViewController::loseDeletable()
{
    if (vDeleteBackView())
        m_vDeleteBackView->makeViewDeletableOrNot(false);
}

void ProjectInfoViewController::chooseProjectInfoView()
{
    // The look and the keyboard focus change before the delegate hears of it, and they change even
    // when no delegate is set.
    if (vProjectInfoView()) {
        m_vProjectInfoView->makeViewChoosenOrNot(true);
        m_vProjectInfoView->makeFirstResponder();
    }
    if (m_oDelegate)
        m_oDelegate->chooseProjectInfoFrom(this);
}

void ProjectInfoViewController::openProjectInfoView()
{
    if (m_oDelegate)
        m_oDelegate->openPorjectInfoFrom(this);
}

void ProjectInfoViewController::deleteProjectInfoView()
{
    if (m_oDelegate)
        m_oDelegate->deleteProjectInfoFrom(this);
}

void ProjectInfoViewController::chooseProjectDeleteView()
{
    deleteProjectInfoView();
}

void ProjectInfoViewController::didBecomeDeletable()
{
    if (m_oDelegate)
        m_oDelegate->becomeDeletableFrom(this);
}

void ProjectInfoViewController::chooseProjectTextField()
{
    chooseProjectInfoView();
}

void ProjectInfoViewController::controlTextDidBeginEditing()
{
    // By the first textEdited the field already holds the changed text, so the old name has to
    // come from m_textAtFocus.
    m_strTempString = m_textAtFocus;
}

void ProjectInfoViewController::controlTextDidEndEditing()
{
    if (!m_strTempString || !m_edtInfoName)
        return;
    const QString name = m_edtInfoName->text();
    // The edit is closed before the delegate is called, so a refresh of the tile from inside that
    // call may set the field's text again.
    m_strTempString.reset();
    m_textAtFocus = name;
    if (m_oProjectInfo && m_oDelegate && m_oDelegate->shouldSetProjectName(name, this)) {
        // The header takes the name before didUpdateProjectName, because whoever handles that call
        // may write the header to disk.
        m_oProjectInfo->setStrProjectName(name);
        m_oDelegate->didUpdateProjectName(name);
    }
}

ProjectTextField* ProjectInfoViewController::edtInfoName()
{
    view();
    return m_edtInfoName;
}
QLabel* ProjectInfoViewController::tldInfoLength()
{
    view();
    return m_tldInfoLength;
}
QLabel* ProjectInfoViewController::tldInfoSize()
{
    view();
    return m_tldInfoSize;
}
QLabel* ProjectInfoViewController::tldInfoDate()
{
    view();
    return m_tldInfoDate;
}
ProjectInfoView* ProjectInfoViewController::vProjectInfoView()
{
    view();
    return m_vProjectInfoView;
}
ProjectDeleteView* ProjectInfoViewController::vDeleteBackView()
{
    view();
    return m_vDeleteBackView;
}
View* ProjectInfoViewController::vPreviewBackView()
{
    view();
    return m_vPreviewBackView;
}
