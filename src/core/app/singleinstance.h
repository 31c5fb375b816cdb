// One copy of Quillmere per user and home: the first copy holds a lock and listens on a local
// socket, a second copy asks it to show itself and ends, the update program asks it to quit.
//
// Channel: QLocalServer named serverName(); a client writes one request line ("SHOW\n" or
// "QUIT\n") and disconnects. The name is InstanceChannel's, which the update program shares,
// with <user> the user name as the core sees it (QUILLMERE_USER_NAME or the login name, at most
// 15 characters).
// Who is first is decided by the lock file <server name>.lock (QLockFile): a lock left behind
// by a copy that crashed is recognised by its dead process and taken over.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Request { Show, Quit };

    explicit SingleInstance(const QString& serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString serverName(const QString& userName, const QString& home);

    // True when this process is the first copy and now listens on the name; false when another
    // copy holds it (or the name cannot be served at all).
    bool listen();
    bool isListening() const { return m_server != nullptr; }

    // Sends a request to the running copy. The copy may still be starting: connecting is tried
    // again until timeoutMs has passed. False when nobody took the request.
    static bool sendRequest(const QString& serverName, Request request, int timeoutMs = 5000);

Q_SIGNALS:
    void showRequested();
    void quitRequested();

private:
    void onNewConnection();
    void readRequests(QLocalSocket* socket);

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
