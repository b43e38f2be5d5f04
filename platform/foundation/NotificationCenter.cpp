/*
 * Keeps a list of observers behind a mutex and calls the matching ones on the thread that posts. A
 * post copies the matching entries under the lock and runs their handlers after releasing it, so a
 * handler may post, add or remove without deadlock. Removal by token, by owner or by the owner's
 * destroyed signal ends in removeWhere, which takes entries out of the list and clears their alive
 * flag; that flag is how a removal reaches snapshots already taken.
 */
#include "foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

// Shared between the list and the snapshots of running posts, so an entry removed during a post
// stays valid until that post is done with it.
struct NotificationCenter::Entry {
    std::uint64_t id = 0;
    QString name;
    const void* sender = nullptr;
    const QObject* owner = nullptr; // identity only; never dereferenced
    QPointer<QObject> ownerGuard;
    bool owned = false;
    Handler handler;
    // Cleared under the mutex but read by posts without it, hence atomic.
    std::atomic<bool> alive{true};
    QMetaObject::Connection destroyedConnection;
};

// Empties other, so that just one token is left to remove the registration.
NotificationToken::NotificationToken(NotificationToken&& other) noexcept : m_center(other.m_center), m_id(other.m_id)
{
    other.m_center = nullptr;
    other.m_id = 0;
}

NotificationToken& NotificationToken::operator=(NotificationToken&& other) noexcept
{
    if (this != &other) {
        reset();
        m_center = other.m_center;
        m_id = other.m_id;
        other.m_center = nullptr;
        other.m_id = 0;
    }
    return *this;
}

NotificationToken::~NotificationToken()
{
    reset();
}

// The token holds a plain pointer, so the centre must outlive its active tokens.
void NotificationToken::reset()
{
    if (m_center && m_id)
        m_center->removeObserver(m_id);
    m_center = nullptr;
    m_id = 0;
}

NotificationCenter::NotificationCenter() = default;

NotificationCenter::~NotificationCenter()
{
    // The destroyed connections capture this, so they must be cut before the centre is gone.
    std::vector<std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(m_mutex);
        entries.swap(m_entries);
        for (auto& e : entries)
            e->alive = false;
    }
    for (auto& e : entries)
        QObject::disconnect(e->destroyedConnection);
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationToken NotificationCenter::addObserver(const QString& name, const void* sender, Handler handler)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->sender = sender;
    entry->handler = std::move(handler);
    std::lock_guard lock(m_mutex);
    entry->id = m_nextId++;
    m_entries.push_back(entry);
    return NotificationToken(this, entry->id);
}

void NotificationCenter::addObserver(QObject* observer, const QString& name, const void* sender, Handler handler)
{
    if (!observer)
        return;
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->sender = sender;
    entry->owner = observer;
    entry->ownerGuard = observer;
    entry->owned = true;
    entry->handler = std::move(handler);
    std::uint64_t id;
    {
        std::lock_guard lock(m_mutex);
        id = entry->id = m_nextId++;
        m_entries.push_back(entry);
    }
    // Direct: the removal must happen while the object is being destroyed, on whatever thread.
    auto connection = QObject::connect(observer, &QObject::destroyed, [this, id] { removeObserver(id); });
    // The entry was visible to other threads before its connection existed. If it was removed in
    // between, removeWhere had no connection to cut, so it is cut here.
    std::lock_guard lock(m_mutex);
    if (entry->alive)
        entry->destroyedConnection = connection;
    else
        QObject::disconnect(connection);
}

void NotificationCenter::removeWhere(const std::function<bool(const Entry&)>& pred)
{
    // Declared outside the locked block so that handlers are destroyed after unlocking: one may
    // hold a token whose destructor calls back into the centre, and the mutex is not recursive.
    std::vector<std::shared_ptr<Entry>> removed;
    {
        std::lock_guard lock(m_mutex);
        // pred runs with the lock held and must not call the centre. The partition is not stable,
        // so a removal can change the order in which the remaining handlers run.
        auto it = std::partition(m_entries.begin(), m_entries.end(), [&](const auto& e) { return !pred(*e); });
        removed.assign(std::make_move_iterator(it), std::make_move_iterator(m_entries.end()));
        m_entries.erase(it, m_entries.end());
        for (auto& e : removed)
            e->alive = false;
    }
    // Outside the lock: disconnecting may run into Qt's own locking.
    for (auto& e : removed)
        QObject::disconnect(e->destroyedConnection);
}

void NotificationCenter::removeObserver(QObject* observer)
{
    if (!observer)
        return;
    removeWhere([observer](const Entry& e) { return e.owned && e.owner == observer; });
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name, const void* sender)
{
    if (!observer)
        return;
    removeWhere([&](const Entry& e) {
        return e.owned && e.owner == observer && (name.isEmpty() || e.name == name) && (!sender || e.sender == sender);
    });
}

void NotificationCenter::removeObserver(std::uint64_t tokenId)
{
    // Ids start at 1; 0 marks an empty token.
    if (tokenId)
        removeWhere([tokenId](const Entry& e) { return e.id == tokenId; });
}

void NotificationCenter::postNotification(const Notification& note)
{
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
        std::lock_guard lock(m_mutex);
        snapshot.reserve(m_entries.size());
        for (const auto& e : m_entries) {
            if ((e->name.isEmpty() || e->name == note.name) && (!e->sender || e->sender == note.object))
                snapshot.push_back(e);
        }
    }
    for (const auto& e : snapshot) {
        if (!e->alive)
            continue;
        // QPointer turns null when the QObject destructor starts, before the destroyed signal has
        // removed the entry.
        if (e->owned && e->ownerGuard.isNull())
            continue;
        e->handler(note);
    }
}

void NotificationCenter::postNotification(const QString& name, const void* object, const QVariantMap& userInfo)
{
    postNotification(Notification{name, object, userInfo});
}

std::size_t NotificationCenter::observerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}
