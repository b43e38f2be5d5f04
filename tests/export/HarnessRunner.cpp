/*
 * Runs a program through the shared test support and turns its raw output into strings, and paints
 * JPEG files for such a program to read.
 */
#include "HarnessRunner.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

HarnessRun runHarness(const QString& program, const QStringList& args, int timeoutMs)
{
    const testsupport::ProgramRun run = testsupport::runProgram(program, args, timeoutMs);
    HarnessRun r;
    // A run that did not finish keeps the defaults, so output it had already printed is dropped.
    if (!run.finished)
        return r;
    r.exitCode = run.exitCode;
    r.out = QString::fromLocal8Bit(run.out);
    r.err = QString::fromLocal8Bit(run.err);
    return r;
}

QString harnessPhoto(const QTemporaryDir& dir, const QString& name, QColor color, QSize size, QRect box)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.fillRect(box, Qt::white);
    // Painting must end before the image is saved.
    painter.end();
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "JPG"));
    return path;
}
