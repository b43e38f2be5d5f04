#pragma once
// Tells its delegate when drives come or go and when a drive's disc changes.
// It watches the system's optical drive nodes on a timer of the thread it lives on.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class DVDBurnNotificationDelegate {
public:
    virtual ~DVDBurnNotificationDelegate() = default;
    virtual void devicesDidChanged() {}
    virtual void deviceStatusDidChanged() {}
};

class DVDBurnNotification : public QObject {
public:
    struct DriveState {
        QString node;
        int status = 0; // the drive's tray/disc state
        friend bool operator==(const DriveState&, const DriveState&) = default;
    };
    using Probe = std::function<std::vector<DriveState>()>;

    explicit DVDBurnNotification(QObject* parent = nullptr);
    // With a probe of its own in place of the system's drive nodes.
    DVDBurnNotification(Probe probe, QObject* parent = nullptr);

    void setDelegate(DVDBurnNotificationDelegate* delegate) { delegate_ = delegate; }
    DVDBurnNotificationDelegate* delegate() const { return delegate_; }

    // Looks at the drives now and tells the delegate what changed.
    void check();
    void setInterval(int ms) { timer_.setInterval(ms); }

    // The system's optical drives and their state.
    static std::vector<DriveState> systemDrives();

private:
    Probe probe_;
    QTimer timer_;
    std::vector<DriveState> last_;
    DVDBurnNotificationDelegate* delegate_ = nullptr;
};
