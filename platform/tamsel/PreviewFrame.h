#pragma once
// The latest camera picture, handed from the capture thread to whoever shows it.
#include <QImage>
#include <cstdint>
#include <mutex>

namespace tamsel {

class PreviewFrame {
public:
    void set(QImage image)
    {
        std::lock_guard lock(mutex_);
        image_ = std::move(image);
        ++serial_;
    }
    QImage image() const
    {
        std::lock_guard lock(mutex_);
        return image_;
    }
    // Rises with every new picture.
    uint64_t serial() const
    {
        std::lock_guard lock(mutex_);
        return serial_;
    }

private:
    mutable std::mutex mutex_;
    QImage image_;
    uint64_t serial_ = 0;
};

} // namespace tamsel
