/*
 * A timer compares the probe's latest drive list with the one before and passes differences to the
 * delegate, while check() does the same on demand. The first list is taken in the constructor, so
 * drives already there are not announced.
 */
#include "halvern/DVDBurnNotification.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

DVDBurnNotification::DVDBurnNotification(QObject* parent) : DVDBurnNotification(&systemDrives, parent)
{
}

DVDBurnNotification::DVDBurnNotification(Probe probe, QObject* parent) : QObject(parent), probe_(std::move(probe))
{
    last_ = probe_ ? probe_() : std::vector<DriveState>();
    timer_.setInterval(2000);
    connect(&timer_, &QTimer::timeout, this, &DVDBurnNotification::check);
    timer_.start();
}

void DVDBurnNotification::check()
{
    if (!probe_)
        return;
    std::vector<DriveState> now = probe_();
    if (now == last_)
        return;
    bool sameDrives = now.size() == last_.size();
    for (size_t i = 0; sameDrives && i < now.size(); ++i)
        sameDrives = now[i].node == last_[i].node;
    // Stored even without a delegate, so one set later is not told of earlier changes.
    last_ = std::move(now);
    if (!delegate_)
        return;
    // A changed node list makes both calls, a changed status just the second.
    if (!sameDrives)
        delegate_->devicesDidChanged();
    delegate_->deviceStatusDidChanged();
}

std::vector<DVDBurnNotification::DriveState> DVDBurnNotification::systemDrives()
{
    std::vector<DriveState> drives;
    const QStringList nodes = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("sr*")}, QDir::System, QDir::Name);
    for (const QString& node : nodes) {
        DriveState state{QStringLiteral("/dev/") + node, 0};
        // O_NONBLOCK lets the open succeed without a disc in the drive.
        const int fd = ::open(QFile::encodeName(state.node).constData(), O_RDONLY | O_NONBLOCK);
        if (fd >= 0) {
            state.status = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
            ::close(fd);
        } else {
            state.status = -1;
        }
        drives.push_back(state);
    }
    return drives;
}
