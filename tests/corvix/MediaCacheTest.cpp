#include "support/TestMedia.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

} // namespace

// Test processes make one cache entry at once: each must get a whole file, and no half-written
// name may be left in the cache.
TEST(MediaCache, MakersRacingOnOneRecipeEachGetTheWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A recipe of its own (the duration carries this run's time), so the entry starts out missing.
    const QString tone = QStringLiteral("sine=frequency=330:sample_rate=8000:duration=0.%1")
                             .arg(QDateTime::currentMSecsSinceEpoch() % 100000 + 100000);
    constexpr int kMakers = 4;
    std::vector<char> made(kMakers, 0);
    std::vector<std::thread> makers;
    for (int i = 0; i < kMakers; ++i)
        makers.emplace_back([&, i] {
            made[i] = testmedia::runFfmpegCached(
                {"-f", "lavfi", "-i", tone, "-c:a", "pcm_s16le", dir.filePath(QStringLiteral("out%1.wav").arg(i))});
        });
    for (std::thread& t : makers)
        t.join();
    const QByteArray first = digest(dir.filePath(QStringLiteral("out0.wav")));
    ASSERT_FALSE(first.isEmpty());
    for (int i = 0; i < kMakers; ++i) {
        EXPECT_TRUE(made[i]) << i;
        EXPECT_EQ(digest(dir.filePath(QStringLiteral("out%1.wav").arg(i))), first) << i;
    }
    const QDir cache(testmedia::mediaCacheFolder());
    const QStringList parts = cache.entryList({QStringLiteral(".*.wav")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(parts.isEmpty()) << parts.join(QLatin1Char(' ')).toStdString();
    // This run's entry is of no use to the next one.
    for (const QString& name : cache.entryList({QStringLiteral("*.wav")}, QDir::Files))
        if (digest(cache.filePath(name)) == first)
            QFile::remove(cache.filePath(name));
}

TEST(MediaCache, ARecipeThatFailsMakesNothing)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("none.wav"));
    EXPECT_FALSE(testmedia::runFfmpegCached({"-f", "lavfi", "-i", "no_such_source", out}));
    EXPECT_FALSE(QFile::exists(out));
}
