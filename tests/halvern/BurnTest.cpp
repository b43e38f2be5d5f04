/*
 * Burns small generated images through DVDBurn into a file that takes the place of a drive, and
 * feeds hand-made drive lists to DVDBurnNotification. A burn needs an image in a temporary
 * directory, a file device added and then chosen by its index, and a call to burnISOPath. When
 * that call returns true the outcome is still open, so the test waits until the burner is finished
 * or failed. A refused burn returns false with the failed state already set, and nothing is waited
 * for. The notification test edits a captured list and calls check() by hand, so it needs no real
 * drive.
 */
#include "halvern/DVDBurn.h"
#include "halvern/DVDBurnNotification.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns an empty string when the file can't be opened or is written short. The fixed seed gives
// the same bytes on every run, and QFile closes on return, before the caller burns the image.
QString writeImage(const QTemporaryDir& dir, const QString& name, int sectors)
{
    QByteArray data(sectors * 2048, Qt::Uninitialized);
    QRandomGenerator rng(42);
    for (char& c : data)
        c = static_cast<char>(rng.bounded(256));
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return file.fileName();
}

// True means only that the burn ended, so callers still check isFinished(). Waiting for failure as
// well ends the wait at once when a burn fails, instead of using up the limit.
bool waitForBurnEnd(DVDBurn& burner)
{
    return testsupport::waitFor([&] { return burner.isFinished() || burner.isFailed(); }, 20000);
}

} // namespace

TEST(DVDBurn, BurnsAnImageToTheFileBackedDrive)
{
    QTemporaryDir dir;
    const QString image = writeImage(dir, QStringLiteral("dvd.iso"), 512);
    ASSERT_FALSE(image.isEmpty());
    DVDBurn burner;
    // The capacity, 64 << 20, is 67,108,864 bytes, far above the image's 512 * 2048 = 1,048,576,
    // so space plays no part here.
    const int index = burner.addFileDevice(dir.filePath(QStringLiteral("disc.img")), 64 << 20);
    const auto devices = burner.devices();
    ASSERT_LT(index, static_cast<int>(devices.size()));
    EXPECT_FALSE(devices[static_cast<size_t>(index)].value(QStringLiteral("displayName")).toString().isEmpty());
    burner.setDevice(index);
    EXPECT_EQ(burner.device().value(QStringLiteral("address")).toString(),
              QStringLiteral("stdio:") + dir.filePath(QStringLiteral("disc.img")));

    EXPECT_TRUE(burner.mediaIsPresent());
    EXPECT_TRUE(burner.mediaIsBlank());
    EXPECT_EQ(burner.mediaWritableSpace(), 64 << 20);

    burner.prepareForBurn();
    ASSERT_TRUE(burner.burnISOPath(image)) << burner.burnStatus().toStdString();
    ASSERT_TRUE(waitForBurnEnd(burner));
    EXPECT_TRUE(burner.isFinished()) << burner.burnStatus().toStdString();
    EXPECT_FALSE(burner.isFailed());
    EXPECT_DOUBLE_EQ(burner.progress(), 1.0);

    QFile source(image), disc(dir.filePath(QStringLiteral("disc.img")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly) && disc.open(QIODevice::ReadOnly));
    const QByteArray written = disc.readAll();
    const QByteArray expected = source.readAll();
    // The disc file may be longer than the image, so only its first expected.size() bytes are
    // compared.
    ASSERT_GE(written.size(), expected.size());
    EXPECT_TRUE(written.left(expected.size()) == expected);
    EXPECT_FALSE(burner.mediaIsBlank()) << "a written disc is no longer blank";
}

TEST(DVDBurn, RefusesWhatCannotBeBurned)
{
    QTemporaryDir dir;
    const QString image = writeImage(dir, QStringLiteral("dvd.iso"), 64);
    // 64 * 2048 is 131,072 bytes. The first case offers 129,024, one sector too few.
    const qint64 size = 64 * 2048;
    const struct {
        const char* why;
        QString path;
        int64_t capacity;
        bool withDevice;
    } cases[] = {
        {"larger than the space", image, size - 2048, true},
        {"missing image", dir.filePath(QStringLiteral("none.iso")), 1 << 20, true},
        {"no device chosen", image, 1 << 20, false},
    };
    for (const auto& c : cases) {
        DVDBurn burner;
        const QString discPath = dir.filePath(QStringLiteral("disc-%1.img").arg(QLatin1String(c.why)));
        const int index = burner.addFileDevice(discPath, c.capacity);
        if (c.withDevice)
            burner.setDevice(index);
        burner.prepareForBurn();
        EXPECT_FALSE(burner.burnISOPath(c.path)) << c.why;
        // There is no wait before this check: the refusal must be visible as soon as burnISOPath
        // returns.
        EXPECT_TRUE(burner.isFailed()) << c.why;
        EXPECT_FALSE(burner.isFinished()) << c.why;
        EXPECT_FALSE(burner.burnStatus().isEmpty()) << c.why;
        // QFileInfo gives size 0 for a file that doesn't exist, so an absent and an empty disc
        // file both pass.
        EXPECT_FALSE(QFileInfo(discPath).size() > 0) << c.why << ": nothing was written";
    }
}

// The other side of the limit tested above: 131,072 bytes onto a capacity of 131,072 must be
// accepted.
TEST(DVDBurn, ImageOfExactlyTheSpaceFits)
{
    QTemporaryDir dir;
    const QString image = writeImage(dir, QStringLiteral("dvd.iso"), 64);
    DVDBurn burner;
    burner.setDevice(burner.addFileDevice(dir.filePath(QStringLiteral("disc.img")), 64 * 2048));
    ASSERT_TRUE(burner.burnISOPath(image)) << burner.burnStatus().toStdString();
    ASSERT_TRUE(waitForBurnEnd(burner));
    EXPECT_TRUE(burner.isFinished());
}

namespace {
struct RecordingDelegate : DVDBurnNotificationDelegate {
    int devices = 0;
    int status = 0;
    void devicesDidChanged() override { ++devices; }
    void deviceStatusDidChanged() override { ++status; }
};
} // namespace

TEST(DVDBurnNotification, TellsWhetherDrivesOrOnlyDiscsChanged)
{
    std::vector<DVDBurnNotification::DriveState> drives{{QStringLiteral("/dev/sr0"), 1}};
    // The lambda captures the list by reference, so edits to it below are seen by the next
    // check().
    DVDBurnNotification notification([&] { return drives; });
    RecordingDelegate delegate;
    notification.setDelegate(&delegate);

    notification.check();
    EXPECT_EQ(delegate.devices + delegate.status, 0) << "nothing changed";

    drives[0].status = 4; // a disc went in
    notification.check();
    EXPECT_EQ(delegate.devices, 0);
    EXPECT_EQ(delegate.status, 1);

    // A new drive must raise both counters: devices goes from 0 to 1 and status from 1 to 2.
    drives.push_back({QStringLiteral("/dev/sr1"), 1});
    notification.check();
    EXPECT_EQ(delegate.devices, 1);
    EXPECT_EQ(delegate.status, 2);
}
