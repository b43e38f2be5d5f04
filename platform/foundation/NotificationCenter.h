#pragma once
// Named notifications delivered synchronously on the posting thread.
//
// Observers register for a name (or every name, with an empty name) and for any
// sender (nullptr) or one given sender. A post runs over a snapshot of the
// observers, so a handler may add or remove observers, itself included: a removed
// observer is not called again, even later in the same post; one added during a post
// is first called by the next post.
//
// Lifetime: addObserver returns a NotificationToken that removes the observer when it
// is destroyed; the QObject-owned form removes it when that object dies.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct Notification {
    QString name;
    const void* object = nullptr; // the sender, compared by identity only
    QVariantMap userInfo;

    // The sender cast back to its known type; the poster and observer agree on it by name.
    template <class T>
    T* objectAs() const
    {
        return static_cast<T*>(const_cast<void*>(object));
    }
};

class NotificationCenter;

// Removes its observer when destroyed or reset. Movable, not copyable.
class NotificationToken {
public:
    NotificationToken() = default;
    NotificationToken(NotificationToken&& other) noexcept;
    NotificationToken& operator=(NotificationToken&& other) noexcept;
    NotificationToken(const NotificationToken&) = delete;
    NotificationToken& operator=(const NotificationToken&) = delete;
    ~NotificationToken();

    void reset(); // removes the observer now
    bool isActive() const { return m_id != 0; }
    std::uint64_t id() const { return m_id; }

private:
    friend class NotificationCenter;
    NotificationToken(NotificationCenter* center, std::uint64_t id) : m_center(center), m_id(id) {}
    NotificationCenter* m_center = nullptr;
    std::uint64_t m_id = 0;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre.
    static NotificationCenter& defaultCenter();

    // An empty name observes every name; a null sender observes every sender.
    [[nodiscard]] NotificationToken addObserver(const QString& name, const void* sender, Handler handler);

    // Tied to observer: removed when it is destroyed, or by removeObserver(observer...).
    // The handler is never called after the observer's QObject destructor has begun.
    void addObserver(QObject* observer, const QString& name, const void* sender, Handler handler);

    // Removes every registration of observer (for the given name and sender when those are set).
    void removeObserver(QObject* observer);
    void removeObserver(QObject* observer, const QString& name, const void* sender = nullptr);
    void removeObserver(std::uint64_t tokenId);

    void postNotification(const Notification& note);
    void postNotification(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});

    // Registered observers (for tests and diagnostics).
    std::size_t observerCount() const;

private:
    struct Entry;
    void removeWhere(const std::function<bool(const Entry&)>& pred);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_entries;
    std::uint64_t m_nextId = 1;
};
