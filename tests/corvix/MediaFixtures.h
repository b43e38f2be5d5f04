#pragma once
// Small media files made at test time with the ffmpeg program, copied into a temporary folder.
#include "support/TestMedia.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace mediafixtures {

// The media are lavfi recipes: made once per build tree (see testmedia::runFfmpegCached).
using testmedia::runFfmpegCached;

// Every file the media tests use, in a folder of each test process.
struct MediaSet {
    QTemporaryDir dir;
    QString colourClip; // 3 s, 320x240 at 30 fps: red, green, blue for a second each; 440 Hz tone
    QString audioOnly;  // 2 s of 440 Hz, AAC in MP4
    QString shortAudio; // 0.3 s of 440 Hz
    QString shortClip;  // 0.2 s of grey, video only
    QString noStreams;  // a readable container with no stream at all
    QString garbage;    // random bytes
    QString empty;      // zero bytes
    QString truncated;  // the first 40 % of the colour clip
    QString vobCopy;    // the colour clip named "x.VOB"
    bool ok = false;

    MediaSet()
    {
        if (!dir.isValid())
            return;
        const QDir d(dir.path());
        colourClip = d.filePath("colour.mov");
        audioOnly = d.filePath("tone.m4a");
        shortAudio = d.filePath("short.m4a");
        shortClip = d.filePath("short.mov");
        noStreams = d.filePath("nostreams.mov");
        garbage = d.filePath("garbage.mov");
        empty = d.filePath("empty.mov");
        truncated = d.filePath("truncated.mov");
        vobCopy = d.filePath("x.VOB");
        ok = runFfmpegCached({"-f",
                              "lavfi",
                              "-i",
                              "color=c=red:s=320x240:r=30:d=1",
                              "-f",
                              "lavfi",
                              "-i",
                              "color=c=green:s=320x240:r=30:d=1",
                              "-f",
                              "lavfi",
                              "-i",
                              "color=c=blue:s=320x240:r=30:d=1",
                              "-f",
                              "lavfi",
                              "-i",
                              "sine=frequency=440:sample_rate=44100:duration=3",
                              "-filter_complex",
                              "[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]",
                              "-map",
                              "[v]",
                              "-map",
                              "3:a",
                              "-c:v",
                              "libx264",
                              "-preset",
                              "ultrafast",
                              "-g",
                              "15",
                              "-pix_fmt",
                              "yuv420p",
                              "-c:a",
                              "aac",
                              "-movflags",
                              "+faststart",
                              colourClip})
             && runFfmpegCached(
                 {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-c:a", "aac", audioOnly})
             && runFfmpegCached(
                 {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=0.3", "-c:a", "aac", shortAudio})
             && runFfmpegCached({"-f", "lavfi", "-i", "color=c=gray:s=160x120:r=30:d=0.2", "-c:v", "libx264", "-preset",
                                 "ultrafast", "-pix_fmt", "yuv420p", shortClip});
        if (!ok)
            return;
        ok = write(noStreams, ";FFMETADATA1\ntitle=nothing here\n") && write(empty, {});
        QByteArray noise(64 * 1024, '\0');
        QRandomGenerator rng(7);
        for (char& c : noise)
            c = static_cast<char>(rng.bounded(256));
        ok = ok && write(garbage, noise);
        QFile clip(colourClip);
        ok = ok && clip.open(QIODevice::ReadOnly);
        const QByteArray bytes = clip.readAll();
        ok = ok && write(truncated, bytes.left(bytes.size() * 2 / 5)) && write(vobCopy, bytes);
    }

    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

inline MediaSet& media()
{
    static MediaSet set;
    return set;
}

} // namespace mediafixtures
