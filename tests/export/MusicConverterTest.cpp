// Converting one clip: 44.1 kHz stereo in whole chunks, fades, zero length, cancel.
#include "export/MusicConverter.h"

#include "ExportFixtures.h"
#include "model/VCMovie.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using exportfixtures::probe;

// The source runs at 22.05 kHz, so a 44.1 kHz result proves that the sound is resampled. Nothing
// here creates the folder "sub", so the converter has to make it before it can write.
TEST(MusicConverterTest, WritesTheRangeAs44kStereoInWholeChunks)
{
    exportfixtures::ScratchScope scratch;
    QTemporaryDir dir;
    const QString source = dir.filePath("tone.wav"), out = dir.filePath("sub/clip.m4a");
    exportfixtures::writeToneWav(source, 22050, 3.0, 440, 0.5);
    auto movie = VCMovie::movieWithPath(source);
    ASSERT_TRUE(movie && movie->hasAudio());

    MusicConverter converter;
    ASSERT_TRUE(converter.startConverterMusic(movie->movie(), 0.5f, 1.8f, 0, 0, out));
    // 57330 frames over 1024 is just under 56, and the last chunk is written whole: 57344 frames,
    // about 1.0002 of the range.
    EXPECT_GE(converter.progress(), 1.0); // whole chunks may run a little past the range
    EXPECT_LT(converter.progress(), 1.02);
    const auto p = probe(out);
    ASSERT_TRUE(p.opened);
    EXPECT_EQ(p.audioCodec, "aac");
    EXPECT_EQ(p.sampleRate, 44100);
    EXPECT_EQ(p.channels, 2);
    // 1.3 s is 57330 sample frames: 56 whole chunks.
    EXPECT_EQ(p.left.size(), 56u * 1024u);
    // A sine of amplitude 0.5 has an RMS of 0.5/√2, about 0.354. The window stays clear of both
    // ends of the clip.
    EXPECT_NEAR(exportfixtures::rms(p.left, 44100, 0.1, 1.2), 0.5 / std::sqrt(2.0), 0.03);
}

TEST(MusicConverterTest, FadesShapeTheClip)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("tone.wav"), out = dir.filePath("clip.m4a");
    exportfixtures::writeToneWav(source, 44100, 4.0, 440, 0.5);
    auto movie = VCMovie::movieWithPath(source);
    ASSERT_TRUE(movie);
    MusicConverter converter;
    ASSERT_TRUE(converter.startConverterMusic(movie->movie(), 0, 4.0f, 1.0f, 1.0f, out));
    const auto p = probe(out);
    // Measured between the two fades, which end at 1 s and begin at 3 s, so the checks below
    // compare the clip with its own full level.
    const double full = exportfixtures::rms(p.left, 44100, 1.5, 2.5);
    EXPECT_NEAR(full, 0.5 / std::sqrt(2.0), 0.03);
    // Rising through the first second, falling through the last.
    EXPECT_LT(exportfixtures::rms(p.left, 44100, 0.0, 0.2), 0.15 * full);
    // A linear fade is at half gain midway, at 0.5 s here and at 3.5 s below. Over the first 0.2 s
    // its RMS is 0.2/√3, about 0.115 of full, which is under the 0.15 bound.
    EXPECT_NEAR(exportfixtures::rms(p.left, 44100, 0.45, 0.55), 0.5 * full, 0.08 * full);
    EXPECT_NEAR(exportfixtures::rms(p.left, 44100, 3.45, 3.55), 0.5 * full, 0.08 * full);
    EXPECT_LT(exportfixtures::rms(p.left, 44100, 3.85, 4.0), 0.15 * full);
}

// Equal start and end times count as success: the file still opens, but the decoder is never read.
TEST(MusicConverterTest, AZeroRangeGivesAFileWithoutSamples)
{
    QTemporaryDir dir;
    exportfixtures::ConstantDecoder decoder(0.5f);
    MusicConverter converter;
    ASSERT_TRUE(converter.startConverterMusic(&decoder, 2.0f, 2.0f, 0, 0, dir.filePath("empty.m4a")));
    const auto p = probe(dir.filePath("empty.m4a"));
    ASSERT_TRUE(p.opened);
    EXPECT_TRUE(p.left.empty());
    EXPECT_EQ(decoder.reads.load(), 0);
}

TEST(MusicConverterTest, CancelStopsWithinAChunkAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("long.m4a");
    exportfixtures::ConstantDecoder decoder(0.5f);
    MusicConverter converter;
    // Starts as true so that only a false returned by the converter can pass the check below. It
    // is read after join(), when the worker can no longer write it.
    bool result = true;
    std::thread worker([&] { result = converter.startConverterMusic(&decoder, 0, 3600.0f, 0, 0, out); });
    // Five reads show that the conversion is under way, so the cancel hits a running loop and not
    // one that has yet to start.
    while (decoder.reads.load() < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = std::chrono::steady_clock::now();
    converter.cancel();
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(result);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_LT(converter.progress(), 0.5);
}

TEST(MusicConverterTest, AWriterThatCannotStartLeavesNothing)
{
    QTemporaryDir dir;
    exportfixtures::ConstantDecoder decoder(0.5f);
    MusicConverter converter;
    // The parent is a file: no folder can be made there.
    QFile f(dir.filePath("file"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The failure has to come before decoding: progress stays at 0 and the decoder sees no read.
    EXPECT_FALSE(converter.startConverterMusic(&decoder, 0, 1.0f, 0, 0, dir.filePath("file/clip.m4a")));
    EXPECT_EQ(converter.progress(), 0.0);
    EXPECT_EQ(decoder.reads.load(), 0);
}
