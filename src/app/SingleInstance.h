#pragma once
// One running program per user. The first start takes a lock in the user's runtime folder and
// listens on a local socket beside it; a later start finds the lock held, asks the first one
// through the socket to come to the front, and ends without touching the first one's temporary
// folder. A lock left by a process that died is taken over. Only connections from the same user
// are heard. Main thread.
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: where the lock and the socket live; empty means the user's runtime folder.
    explicit SingleInstance(const QString& name = defaultName(), const QString& folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The bundle identifier with the user id.
    static QString defaultName();

    // True when this process is the first: it now listens for later starts. False when another
    // one runs; it has been asked to come to the front (error says so, or why it could not be).
    bool tryToBecomePrimary(QString* error = nullptr);
    bool isPrimary() const { return m_primary; }
    QString lockPath() const;
    QString socketPath() const;

signals:
    // A later start asked this one to come to the front.
    void activationRequested();

private:
    void readRequest();
    bool askPrimaryToActivate(QString* error) const;

    QString m_name;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_primary = false;
};
