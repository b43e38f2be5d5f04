#pragma once
// The disc burner on libburn: lists the drives, reports the disc, and burns a
// disc image while callers poll isFinished / isFailed / progress.
// A file-backed drive (libburn's "stdio:" pseudo-drive, optionally with a
// capacity of its own) stands behind the same interface for machines without one.
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class DVDBurn {
public:
    DVDBurn();
    ~DVDBurn();
    DVDBurn(const DVDBurn&) = delete;
    DVDBurn& operator=(const DVDBurn&) = delete;

    // Each device: "displayName", "address" (and "capacity" for a file-backed drive).
    std::vector<QVariantMap> devices();
    // Adds a drive that writes into the file at path; capacity in bytes, or -1 for
    // the free space of its file system. Returns its index.
    int addFileDevice(const QString& path, int64_t capacity = -1);

    // Chooses the device with that index; out of range chooses none.
    void setDevice(int index);
    void setDevice(const QVariantMap& device);
    QVariantMap device() const;

    bool mediaIsPresent();
    bool mediaIsBlank();
    int64_t mediaWritableSpace();

    // Clears the outcome of an earlier burn, ready for the next one.
    void prepareForBurn();
    // Starts burning the image; true when the burn started. A missing or empty
    // image, one larger than the writable space, a busy burner or no device fail.
    bool burnISOPath(const QString& path);
    bool isFinished();
    bool isFailed();
    double progress();
    // A description of the burner's state (the "burn.status" key path), only logged.
    QString burnStatus();

private:
    struct Device {
        QString displayName;
        QString address;
        int64_t capacity = -1;
    };
    struct Burn;
    struct MediaState {
        bool grabbed = false;
        bool present = false;
        bool blank = false;
        int64_t space = 0;
    };

    void scanIfNeeded();
    // The chosen drive's disc; asked again at most once a second, since grabbing a drive is slow.
    MediaState queryMedia();
    MediaState grabAndQueryMedia();
    void pollLocked();
    void setStatusLocked(const QString& status);

    mutable std::mutex lock_;
    std::vector<Device> devices_;
    bool scanned_ = false;
    int current_ = -1;
    std::unique_ptr<Burn> burn_;
    MediaState cachedMedia_;
    int64_t cachedAtMs_ = -1; // -1: nothing cached
    bool finished_ = false;
    bool failed_ = false;
    double progress_ = 0;
    QString status_;
};
