/*
 * Turns the title and menu files in a work folder into a DVD folder with dvdauthor. dvd() has to
 * supply project and folder before run(), which checks the inputs, writes the control file from
 * dvdauthorXml, runs the tool and inspects what it wrote. The input files must already carry the
 * names that titleName and menuName give.
 */
#include "halvern/DVDFSMake.h"

#include "halvern/DVDFiles.h"
#include "halvern/HalvernTool.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

// File names count from 0 and jump commands from 1, so title0.dvd is the target of "jump title
// 1;".
QString titleName(size_t i)
{
    return QStringLiteral("title%1.dvd").arg(i);
}
QString menuName(size_t i)
{
    return QStringLiteral("menu%1.dvd").arg(i);
}

void writeVideo(QXmlStreamWriter& w, const Halvern& project)
{
    w.writeStartElement(QStringLiteral("video"));
    w.writeAttribute(QStringLiteral("format"), project.isPAL() ? QStringLiteral("pal") : QStringLiteral("ntsc"));
    // Every aspect type other than 1 is written as 4:3.
    if (project.aspectType() == 1) {
        w.writeAttribute(QStringLiteral("aspect"), QStringLiteral("16:9"));
        w.writeAttribute(QStringLiteral("widescreen"), QStringLiteral("nopanscan"));
    } else {
        w.writeAttribute(QStringLiteral("aspect"), QStringLiteral("4:3"));
    }
    w.writeEndElement();
}

// True when `head` starts with the IFO signature `magic` and is not just a header.
bool isIfo(const QString& path, const char* magic)
{
    QFile file(path);
    // 2048 bytes is one DVD sector, so a shorter file cannot be a whole IFO.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 2048)
        return false;
    // Exactly 12 bytes are compared, so magic must be 12 characters long, as "DVDVIDEO-VMG" is.
    return file.read(12) == QByteArray(magic);
}

} // namespace

void DVDFSMake::dvd(std::shared_ptr<Halvern> project, const QString& work)
{
    project_ = std::move(project);
    work_ = work;
}

QByteArray DVDFSMake::dvdauthorXml(const Halvern& project)
{
    const auto& titles = project.titles();
    const auto& menus = project.menus();
    const bool withMenu = !menus.empty();
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("dvdauthor"));

    w.writeStartElement(QStringLiteral("vmgm"));
    // The manager has no menu of its own but still needs the TV format.
    w.writeStartElement(QStringLiteral("menus"));
    writeVideo(w, project);
    w.writeEndElement();
    // This command runs when the disc starts: it opens the menu if there is one, else the first
    // title.
    w.writeTextElement(QStringLiteral("fpc"),
                       withMenu ? QStringLiteral("jump titleset 1 menu;") : QStringLiteral("jump title 1;"));
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("titleset"));
    if (withMenu) {
        w.writeStartElement(QStringLiteral("menus"));
        writeVideo(w, project);
        for (size_t m = 0; m < menus.size(); ++m) {
            w.writeStartElement(QStringLiteral("pgc"));
            // The first menu alone becomes the root menu, where playback starts and where "call
            // menu;" returns after a title.
            if (m == 0)
                w.writeAttribute(QStringLiteral("entry"), QStringLiteral("root"));
            int button = 0;
            for (const DVDMenuTitleItem& item : menus[m]->titleItems()) {
                // An item without a jump gets no button and uses up no number: a title, none and a
                // title give b0 and b1. Numbering starts again with each menu.
                if (!item.jump)
                    continue;
                const auto found = std::find(titles.begin(), titles.end(), item.jump);
                // The third title has index 2 and becomes "jump title 3;". A target that is not
                // among the project's titles falls back to title 1.
                const long number = found == titles.end() ? 1 : static_cast<long>(found - titles.begin()) + 1;
                w.writeStartElement(QStringLiteral("button"));
                w.writeAttribute(QStringLiteral("name"), QStringLiteral("b%1").arg(button++));
                w.writeCharacters(QStringLiteral("jump title %1;").arg(number));
                w.writeEndElement();
            }
            w.writeStartElement(QStringLiteral("vob"));
            w.writeAttribute(QStringLiteral("file"), menuName(m));
            w.writeAttribute(QStringLiteral("pause"), QStringLiteral("0"));
            w.writeEndElement();
            // The menu plays again and again until a button is chosen.
            w.writeTextElement(QStringLiteral("post"), QStringLiteral("jump cell 1;"));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("titles"));
    writeVideo(w, project);
    for (size_t t = 0; t < titles.size(); ++t) {
        w.writeStartElement(QStringLiteral("pgc"));
        w.writeStartElement(QStringLiteral("vob"));
        w.writeAttribute(QStringLiteral("file"), titleName(t));
        w.writeEndElement();
        // With menus each title returns to the menu, and loopVideo has no effect. Without them
        // three titles play as a chain, 1 to 2 and 2 to 3, and the last goes back to 1 or exits.
        QString post;
        if (withMenu)
            post = QStringLiteral("call menu;");
        else if (t + 1 < titles.size())
            post = QStringLiteral("jump title %1;").arg(t + 2);
        else if (project.loopVideo())
            post = QStringLiteral("jump title 1;");
        else
            post = QStringLiteral("exit;");
        w.writeTextElement(QStringLiteral("post"), post);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement(); // titleset
    w.writeEndElement(); // dvdauthor
    w.writeEndDocument();
    return xml;
}

bool DVDFSMake::run()
{
    if (!project_)
        return fail(QStringLiteral("DVD folder: no project given"));
    const QDir work(work_);
    if (work_.isEmpty() || !work.exists())
        return fail(QStringLiteral("DVD folder: the work folder %1 is missing").arg(work_));
    if (project_->titles().empty())
        return fail(QStringLiteral("DVD folder: the project has no title"));
    // At least one title exists and each file must be larger than 0, so this sum can divide in the
    // progress probe.
    qint64 inputBytes = 0;
    for (size_t t = 0; t < project_->titles().size(); ++t) {
        const qint64 size = halvern::fileSize(work.filePath(titleName(t)));
        if (size <= 0)
            return fail(QStringLiteral("DVD folder: the title file %1 is missing or empty").arg(titleName(t)));
        inputBytes += size;
    }
    for (size_t m = 0; m < project_->menus().size(); ++m) {
        const qint64 size = halvern::fileSize(work.filePath(menuName(m)));
        if (size <= 0)
            return fail(QStringLiteral("DVD folder: the menu file %1 is missing or empty").arg(menuName(m)));
        inputBytes += size;
    }

    const QString xmlName = QStringLiteral("dvdauthor.xml");
    // QSaveFile puts the file in place at commit, so a failed write leaves no half-written control
    // file under this name.
    QSaveFile xmlFile(work.filePath(xmlName));
    if (!xmlFile.open(QIODevice::WriteOnly) || xmlFile.write(dvdauthorXml(*project_)) < 0 || !xmlFile.commit())
        return fail(QStringLiteral("DVD folder: cannot write %1").arg(xmlName));

    const QString output = work.filePath(outputName());
    // Remains of an earlier run would count as progress and could pass the checks at the end.
    halvern::removePath(output);
    halvern::ToolRun run;
    run.program = QStringLiteral("dvdauthor");
    // The names here and in the control file are relative, so they depend on the working directory
    // set below.
    run.arguments = {QStringLiteral("-o"), outputName(), QStringLiteral("-x"), xmlName};
    run.workingDirectory = work_;
    // Judges progress by the output's size against the input's: half as many bytes give 0.495 and
    // equal sizes 0.99. The lambda holds copies and is removed once the tool has ended.
    setProgressProbe([output, inputBytes] {
        return 0.99 * static_cast<double>(halvern::folderSize(output)) / static_cast<double>(inputBytes);
    });
    const halvern::ToolResult result = halvern::runTool(run, cancelFlag());
    setProgressProbe({});
    if (result.canceled || result.crashed || result.exitCode != 0) {
        // A canceled or failed run leaves no partial folder behind.
        halvern::removePath(output);
        return fail(halvern::describeFailure(QStringLiteral("dvdauthor"), result));
    }

    const QDir videoTs(output + QStringLiteral("/VIDEO_TS"));
    // An exit code of 0 is not taken as proof. The manager and the first titleset each need an IFO
    // and its BUP copy with the right signature, and the first title VOB must hold data.
    const bool ifosOk = isIfo(videoTs.filePath(QStringLiteral("VIDEO_TS.IFO")), "DVDVIDEO-VMG")
                        && isIfo(videoTs.filePath(QStringLiteral("VIDEO_TS.BUP")), "DVDVIDEO-VMG")
                        && isIfo(videoTs.filePath(QStringLiteral("VTS_01_0.IFO")), "DVDVIDEO-VTS")
                        && isIfo(videoTs.filePath(QStringLiteral("VTS_01_0.BUP")), "DVDVIDEO-VTS");
    if (!ifosOk || halvern::fileSize(videoTs.filePath(QStringLiteral("VTS_01_1.VOB"))) <= 0) {
        halvern::removePath(output);
        return fail(QStringLiteral("DVD folder: dvdauthor did not write a complete VIDEO_TS"));
    }
    // mkpath also succeeds when the folder is already there.
    if (!QDir(output).mkpath(QStringLiteral("AUDIO_TS")))
        return fail(QStringLiteral("DVD folder: cannot make AUDIO_TS"));
    return true;
}
