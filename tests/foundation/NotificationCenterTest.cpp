/*
 * Checks the notification center through its public calls: each test builds its own center,
 * registers lambdas that record into captured locals, posts, and compares the records. One form of
 * registration returns a token whose reset or destruction ends it; the other is tied to a QObject
 * and ends when that object dies or removeObserver is called. The expectations rely on delivery
 * being complete when postNotification returns and on observers running in the order they were
 * added.
 */
#include "foundation/NotificationCenter.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST(NotificationCenter, DeliversByNameAndSender)
{
    NotificationCenter center;
    int a = 0, b = 0;
    std::vector<QString> seen;
    QVariantMap info;
    // The token has to stay in a variable: if it were dropped, the observation would end before
    // the first post.
    auto anySender = center.addObserver(QStringLiteral("Changed"), nullptr, [&](const Notification& n) {
        seen.push_back(n.name);
        info = n.userInfo;
    });
    auto fromA = center.addObserver(QStringLiteral("Changed"), &a, [&](const Notification& n) {
        EXPECT_EQ(n.objectAs<int>(), &a);
        // Counts through the sender pointer. Name and sender both match for the first post alone,
        // so a ends at 1.
        ++*n.objectAs<int>();
    });
    // With no name given, the sender alone filters: the second and third posts carry &b, so b ends
    // at 2.
    auto allNames = center.addObserver(QString(), &b, [&](const Notification&) { ++b; });

    center.postNotification(QStringLiteral("Changed"), &a, {{QStringLiteral("k"), 5}});
    center.postNotification(QStringLiteral("Changed"), &b);
    center.postNotification(QStringLiteral("Other"), &b);
    center.postNotification(QStringLiteral("Other"), &a);

    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(info.value(QStringLiteral("k")).toInt(), 0); // the last "Changed" had no user info
}

TEST(NotificationCenter, ObserversMayChangeTheListDuringAPost)
{
    NotificationCenter center;
    std::vector<int> calls;
    NotificationToken second;
    NotificationToken added;
    auto first = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) {
        calls.push_back(1);
        // On the first post this runs before the second observer's turn, so 2 never appears in
        // calls.
        second.reset(); // removes a later observer of the same post
        // On the second post the token is already active, so nothing more is registered and two
        // observers remain: first and added.
        if (!added.isActive())
            added = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) { calls.push_back(3); });
    });
    second = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) { calls.push_back(2); });
    NotificationToken self;
    self = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) {
        calls.push_back(4);
        self.reset(); // removes itself while running
    });

    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(calls, (std::vector<int>{1, 4})); // the one added during the post waits for the next
    calls.clear();
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    EXPECT_EQ(center.observerCount(), 2u);
}

TEST(NotificationCenter, ObserverThatDiesIsRemoved)
{
    NotificationCenter center;
    int calls = 0;
    {
        NotificationToken token = center.addObserver(QStringLiteral("N"), nullptr,
                                                     [&](const Notification&) { ++calls; });
        center.postNotification(QStringLiteral("N"));
    }
    auto owner = std::make_unique<QObject>();
    // No token is kept here; the registration lasts as long as owner does.
    center.addObserver(owner.get(), QStringLiteral("N"), nullptr, [&](const Notification&) { ++calls; });
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(calls, 2);
    owner.reset();
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(center.observerCount(), 0u);

    // An observer deleted by another observer of the same post is not called.
    auto victim = std::make_unique<QObject>();
    bool victimCalled = false;
    // Registered before the victim's observer, so it runs first and deletes the object while that
    // observer is still due.
    auto killer = center.addObserver(QStringLiteral("K"), nullptr, [&](const Notification&) { victim.reset(); });
    center.addObserver(victim.get(), QStringLiteral("K"), nullptr, [&](const Notification&) { victimCalled = true; });
    center.postNotification(QStringLiteral("K"));
    EXPECT_FALSE(victimCalled);
}

TEST(NotificationCenter, RemoveObserverByNameKeepsTheOthers)
{
    NotificationCenter center;
    QObject owner;
    int x = 0, y = 0;
    center.addObserver(&owner, QStringLiteral("X"), nullptr, [&](const Notification&) { ++x; });
    center.addObserver(&owner, QStringLiteral("Y"), nullptr, [&](const Notification&) { ++y; });
    center.removeObserver(&owner, QStringLiteral("X"));
    center.postNotification(QStringLiteral("X"));
    center.postNotification(QStringLiteral("Y"));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    center.removeObserver(&owner);
    EXPECT_EQ(center.observerCount(), 0u);
}
