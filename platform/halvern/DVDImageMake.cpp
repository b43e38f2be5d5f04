/*
 * Turns the finished DVD folder into an image by running genisoimage inside the work folder and
 * then checking what it wrote. volume only stores the name and the folder, so it has to come
 * before run, which passes the name through volumeName. When the tool fails or its image does not
 * pass the check, the output file is removed.
 */
#include "halvern/DVDImageMake.h"

#include "halvern/DVDFiles.h"
#include "halvern/HalvernTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

void DVDImageMake::volume(const QString& name, const QString& work)
{
    name_ = name;
    work_ = work;
}

QString DVDImageMake::volumeName(const QString& name)
{
    QString out;
    bool lastWasGap = false;
    // Decomposition splits an accented letter into letter and mark. A run of other characters
    // becomes one underscore, except at the start or end, where it leaves nothing: "Été 2024!"
    // gives ETE_2024.
    for (const QChar c : name.normalized(QString::NormalizationForm_KD)) {
        const char16_t u = c.toUpper().unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
            out += QChar(u);
            lastWasGap = false;
        } else if (c.category() == QChar::Mark_NonSpacing) {
            continue; // accents fall away, their letters stay
        } else if (!lastWasGap && !out.isEmpty()) {
            out += u'_';
            lastWasGap = true;
        }
        if (out.size() >= 32)
            break;
    }
    while (out.endsWith(u'_'))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("DVD") : out.left(32);
}

bool DVDImageMake::run()
{
    if (work_.isEmpty() || !QFileInfo(work_).isDir())
        return fail(QStringLiteral("DVD image: the work folder %1 is missing").arg(work_));
    const QDir work(work_);
    const QString folder = work.filePath(QStringLiteral("dvd.dvdmedia"));
    if (halvern::fileSize(folder + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")) <= 0)
        return fail(QStringLiteral("DVD image: %1 holds no DVD folder").arg(work_));
    const QString output = work.filePath(outputName());
    // An image from an earlier run must not pass the checks below as the new one.
    QFile::remove(output);

    static const QRegularExpression done(QStringLiteral("([0-9]+(?:\\.[0-9]+)?)% done"));
    halvern::ToolRun run;
    run.program = QStringLiteral("genisoimage");
    run.arguments = {
        QStringLiteral("-dvd-video"), QStringLiteral("-udf"), QStringLiteral("-V"),          volumeName(name_),
        QStringLiteral("-o"),         outputName(),           QStringLiteral("dvd.dvdmedia")};
    run.workingDirectory = work_;
    run.onErrorOutput = [&](const QString& text) {
        auto it = done.globalMatch(text);
        // One chunk of output can hold several percentages, and the last one stands; 50 gives
        // 0.495.
        while (it.hasNext())
            setProgress(0.99 * it.next().captured(1).toDouble() / 100.0);
    };
    const halvern::ToolResult result = halvern::runTool(run, cancelFlag());
    if (result.canceled || result.crashed || result.exitCode != 0) {
        QFile::remove(output);
        return fail(halvern::describeFailure(QStringLiteral("genisoimage"), result));
    }
    // An ISO 9660 primary volume descriptor at sector 16, and whole sectors.
    QFile iso(output);
    const qint64 size = halvern::fileSize(output);
    // Sector 16 starts at byte 32768, so the file needs at least 17 sectors, 34816 bytes, to hold
    // the descriptor.
    bool ok = size >= 17 * 2048 && size % 2048 == 0 && iso.open(QIODevice::ReadOnly) && iso.seek(16 * 2048);
    // The literal is split because the hex escape would otherwise take the C and D as further
    // digits.
    ok = ok
         && iso.read(6)
                == QByteArray("\x01"
                              "CD001",
                              6);
    if (!ok) {
        iso.close();
        QFile::remove(output);
        return fail(QStringLiteral("DVD image: genisoimage wrote no valid image"));
    }
    return true;
}
