// Runs a command-line harness to its end and makes the photos it is given.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QTemporaryDir;

struct HarnessRun {
    int exitCode = -1; // -1: it crashed or did not finish in time
    QString out, err;
};

HarnessRun runHarness(const QString& program, const QStringList& args, int timeoutMs);

// A JPEG in dir: the colour with a white box on it, so that motion and fades show.
QString harnessPhoto(const QTemporaryDir& dir, const QString& name, QColor color, QSize size, QRect box);
