// Desktop notifications through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications): title, text, and the actions the server supports. Where no
// server answers, the tray's balloon or the task bar's attention takes its place; the message
// itself always stays where it was (queued, blinking), so nothing depends on the notification.
#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QDBusPendingCallWatcher;

class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    // What a notification is about; comes back with the action the user chose.
    struct Subject
    {
        enum Kind
        {
            Message,
            ChatLine
        } kind = Message;
        QString computer; // the sender
    };

    // The service `service` on `bus` (normally the session bus and the desktop's service; tests
    // give a bus of their own or a name nobody owns).
    DesktopNotifier(const QDBusConnection& bus, const QString& service, QObject* parent = nullptr);
    ~DesktopNotifier() override;

    // Shows a notification; `actions` are pairs of key and label ("open", "Open", ...), shown
    // only where the server offers actions. The answer comes asynchronously: fallbackNeeded()
    // when no server took it.
    void notify(const QString& title, const QString& body,
                const QList<QPair<QString, QString>>& actions, const Subject& subject);
    // Whether a server answered the last time one was asked (true until the first failure).
    bool serverAvailable() const { return m_serverAvailable; }

Q_SIGNALS:
    // The user chose an action ("default" for the notification itself).
    void actionInvoked(const QString& action, const DesktopNotifier::Subject& subject);
    // No notification server took this one: show it another way.
    void fallbackNeeded(const QString& title, const QString& body,
                        const DesktopNotifier::Subject& subject);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    void askCapabilities();

    QDBusConnection m_bus;
    QString m_service;
    bool m_serverAvailable = true;
    bool m_capabilitiesKnown = false;
    bool m_actions = false;
    bool m_markup = true; // most servers read the body as markup; told otherwise by the server
    QHash<uint, Subject> m_shown;
};
