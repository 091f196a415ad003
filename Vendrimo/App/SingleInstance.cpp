#include "App/SingleInstance.h"

#include "Model/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>
#include <variant>

#include "NumberText.h"

namespace {

// The whole conversation: one line each way. Anything else is ignored.
const QByteArray raiseRequest = QByteArrayLiteral("raise\n");
const QByteArray raisedReply = QByteArrayLiteral("raised\n");
constexpr qint64 longestLine = 64;

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_folder(dataFolder), m_lock(lockPath(dataFolder))
{
    // Only a lock whose process has gone is stale, however old it is: a
    // window left open for a week still owns its store.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Vendrimo.store.lock"));
}

QString SingleInstance::serverName(const QString& dataFolder)
{
    const QFileInfo info(dataFolder);
    const QString folder = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString name = QStringLiteral("vendrimo-") + QString::fromStdString(NumberText::integer(::getuid())) + u'-'
                         + QString::fromLatin1(digest);
    // The runtime folder is the user's alone; without one the socket goes
    // to the temporary folder, where the user-only access option guards it.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

SingleInstance::Role SingleInstance::claim()
{
    // The lock reads a lock file it finds to see whether its holder is gone,
    // and would wait for good on a pipe in its place.
    const QString lock = lockPath(m_folder);
    const auto opened = RegularFile::open(lock);
    if (const auto* failure = std::get_if<RegularFile::Failure>(&opened);
        failure && failure->refusal == RegularFile::Refusal::notAFile) {
        m_failure =
            QStringLiteral("The lock file beside the database, %1, is not a file.").arg(QDir::toNativeSeparators(lock));
        return Role::failed;
    }
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError)
            return Role::secondary;
        m_failure = QStringLiteral("The lock file beside the database could not be created.");
        return Role::failed;
    }
    const QString name = serverName(m_folder);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left behind by a holder that was killed still holds the name;
    // the lock says that holder is gone.
    QLocalServer::removeServer(name);
    // Without the socket a later launch cannot bring this window forward,
    // but it still finds the lock and leaves the store alone.
    if (m_server->listen(name))
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Role::primary;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > longestLine)
                    socket->abort();
                return;
            }
            if (socket->readLine(longestLine + 1) == raiseRequest) {
                socket->write(raisedReply);
                socket->flush();
                emit raiseRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askPrimaryToRaise(int timeoutMs)
{
    const QString name = serverName(m_folder);
    QElapsedTimer clock;
    clock.start();
    do {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(500)) {
            socket.write(raiseRequest);
            if (!socket.waitForBytesWritten(1000))
                return false;
            while (!socket.canReadLine() && socket.waitForReadyRead(2000)) {
            }
            return socket.readLine(longestLine + 1) == raisedReply;
        }
        // The holder may have taken the lock a moment ago and not be
        // listening yet.
        QThread::msleep(100);
    } while (clock.elapsed() < timeoutMs);
    return false;
}
