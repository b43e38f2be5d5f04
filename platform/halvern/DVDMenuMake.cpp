/*
 * Lays selectable buttons over an encoded menu video by running spumux in the work folder.
 * makeMenu only stores its arguments, so it must come before run. run asks the menu for button
 * frames at the video's picture size, writes two button pictures and an XML description, then
 * feeds the video to the tool on standard input and takes the finished menu from standard output.
 * A failed tool run or a result shorter than the video removes the output file.
 */
#include "halvern/DVDMenuMake.h"

#include "halvern/DVDFiles.h"
#include "halvern/HalvernTool.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

// Subpictures hold at most four colours: no antialiasing, one colour a picture.
QImage buttonPicture(const QSize& size, const std::vector<QRect>& buttons, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    // Rebuilding the colour from red, green and blue drops its alpha, so the picture holds one
    // opaque colour on transparent.
    painter.setBrush(QColor(colour.red(), colour.green(), colour.blue()));
    for (const QRect& r : buttons) {
        // Each button is a hollow box of four bars, 6 pixels thick. bottom and right are
        // inclusive, so with bottom 199 the lower bar covers rows 194 to 199.
        const int t = 6;
        painter.drawRect(QRect(r.left(), r.top(), r.width(), t));
        painter.drawRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t));
        painter.drawRect(QRect(r.left(), r.top(), t, r.height()));
        painter.drawRect(QRect(r.right() - t + 1, r.top(), t, r.height()));
    }
    return image;
}

} // namespace

void DVDMenuMake::makeMenu(std::shared_ptr<DVDMenu> menu, const QString& path, const QString& video,
                           const QString& work)
{
    menu_ = std::move(menu);
    path_ = path;
    video_ = video;
    work_ = work;
}

QByteArray DVDMenuMake::spumuxXml(const QString& highlightName, const QString& selectName,
                                  const std::vector<QRect>& buttons, bool pal)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("subpictures"));
    w.writeAttribute(QStringLiteral("format"), pal ? QStringLiteral("PAL") : QStringLiteral("NTSC"));
    w.writeStartElement(QStringLiteral("stream"));
    w.writeStartElement(QStringLiteral("spu"));
    w.writeAttribute(QStringLiteral("start"), QStringLiteral("00:00:00.00"));
    w.writeAttribute(QStringLiteral("force"), QStringLiteral("yes"));
    w.writeAttribute(QStringLiteral("highlight"), highlightName);
    w.writeAttribute(QStringLiteral("select"), selectName);
    const int n = static_cast<int>(buttons.size());
    for (int i = 0; i < n; ++i) {
        const QRect& r = buttons[static_cast<size_t>(i)];
        const auto name = [](int k) { return QStringLiteral("b%1").arg(k); };
        w.writeStartElement(QStringLiteral("button"));
        w.writeAttribute(QStringLiteral("name"), name(i));
        w.writeAttribute(QStringLiteral("x0"), QString::number(r.left()));
        w.writeAttribute(QStringLiteral("y0"), QString::number(r.top()));
        // The tool is given the edge past the last pixel, which brings back the even edges made by
        // buttonFrames: right 339 is written as 340.
        w.writeAttribute(QStringLiteral("x1"), QString::number(r.right() + 1));
        w.writeAttribute(QStringLiteral("y1"), QString::number(r.bottom() + 1));
        // The buttons form a ring: with three, up from b0 leads to b2 and down from b2 to b0.
        // Adding n first keeps the remainder from going negative, and a single button leads to
        // itself.
        w.writeAttribute(QStringLiteral("up"), name((i + n - 1) % n));
        w.writeAttribute(QStringLiteral("left"), name((i + n - 1) % n));
        w.writeAttribute(QStringLiteral("down"), name((i + 1) % n));
        w.writeAttribute(QStringLiteral("right"), name((i + 1) % n));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

bool DVDMenuMake::run()
{
    if (!menu_)
        return fail(QStringLiteral("DVD menu: no menu given"));
    if (work_.isEmpty() || !QFileInfo(work_).isDir())
        return fail(QStringLiteral("DVD menu: the work folder %1 is missing").arg(work_));
    const qint64 videoBytes = halvern::fileSize(video_);
    if (videoBytes <= 0)
        return fail(QStringLiteral("DVD menu: the menu video %1 is missing or empty").arg(video_));
    // Button frames must match the encoded pixels, so the size comes from the video's own header.
    const QSize videoSize = halvern::mpegVideoSize(video_);
    if (!videoSize.isValid())
        return fail(QStringLiteral("DVD menu: %1 is not an MPEG video").arg(video_));
    const std::vector<QRect> buttons = menu_->buttonFrames(videoSize);
    if (buttons.empty())
        return fail(QStringLiteral("DVD menu: the menu leads to no title"));

    // The menu file's base name keeps the helper files of several menus apart: menu0.dvd gives
    // menu0-highlight.png.
    const QString base = QFileInfo(path_).completeBaseName();
    const QString highlightName = base + QStringLiteral("-highlight.png");
    const QString selectName = base + QStringLiteral("-select.png");
    const QString xmlName = base + QStringLiteral("-spumux.xml");
    if (!buttonPicture(videoSize, buttons, menu_->highlightColor()).save(work_ + u'/' + highlightName, "PNG")
        || !buttonPicture(videoSize, buttons, menu_->selectColor()).save(work_ + u'/' + selectName, "PNG"))
        return fail(QStringLiteral("DVD menu: cannot write the button pictures in %1").arg(work_));
    QSaveFile xmlFile(work_ + u'/' + xmlName);
    if (!xmlFile.open(QIODevice::WriteOnly)
        || xmlFile.write(spumuxXml(highlightName, selectName, buttons, videoSize.height() == 576)) < 0
        || !xmlFile.commit())
        return fail(QStringLiteral("DVD menu: cannot write %1").arg(xmlName));

    // The probe below reads this file's size, so an earlier menu must not be there when it starts.
    QFile::remove(path_);
    halvern::ToolRun run;
    run.program = QStringLiteral("spumux");
    run.arguments = {QStringLiteral("-m"), QStringLiteral("dvd"), QStringLiteral("-s"), QStringLiteral("0"), xmlName};
    // The XML names the pictures without a folder, so the tool has to start in the work folder to
    // find them.
    run.workingDirectory = work_;
    run.standardInputFile = video_;
    run.standardOutputFile = path_;
    // The output grows to about the video's size, so the ratio of the two serves as progress; half
    // gives 0.495. videoBytes was checked above to be over 0, which the division needs.
    setProgressProbe([path = path_, videoBytes] {
        return 0.99 * static_cast<double>(halvern::fileSize(path)) / static_cast<double>(videoBytes);
    });
    const halvern::ToolResult result = halvern::runTool(run, cancelFlag());
    setProgressProbe({});
    if (result.canceled || result.exitCode != 0 || result.crashed) {
        QFile::remove(path_);
        return fail(halvern::describeFailure(QStringLiteral("spumux"), result));
    }
    // The multiplexed menu holds the whole video and the subpictures.
    if (halvern::fileSize(path_) < videoBytes) {
        QFile::remove(path_);
        return fail(QStringLiteral("DVD menu: spumux wrote no complete menu to %1").arg(path_));
    }
    return true;
}
