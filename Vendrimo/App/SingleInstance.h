#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One process per data folder. The first launch holds a lock beside the store
// and listens on a local socket named for the user and the folder; a later
// launch finds the lock held, asks the holder over the socket to bring its
// main window forward, and ends without touching the store. A lock left by a
// process that died, even one killed outright, is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,   // this process holds the folder: open the store
        secondary, // a live process holds it: ask it to come forward, then quit
        failed,    // the lock could not be taken or checked; see failure()
    };

    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder's lock and starts listening, or finds its holder.
    Role claim();

    // From a secondary: asks the holder to raise its main window, trying for
    // up to `timeoutMs` while it may still be starting. True when it answered.
    bool askPrimaryToRaise(int timeoutMs);

    // Why claim() failed, as a sentence.
    QString failure() const { return m_failure; }

    // The socket's name for `dataFolder`: the same for every launch of one
    // user on one folder, different for another user or folder.
    static QString serverName(const QString& dataFolder);
    static QString lockPath(const QString& dataFolder);

signals:
    // A later launch asked for the main window.
    void raiseRequested();

private:
    void acceptConnections();

    QString m_folder;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
    QString m_failure;
};
