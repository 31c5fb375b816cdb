// The notification service's Notify call and its two signals.
#include "ui/mainui/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNotify, "qm.mainui.notify")

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kExpireMs = 10000;
} // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, const QString& service,
                                 QObject* parent)
    : QObject(parent), m_bus(bus), m_service(service)
{
    if (!m_bus.isConnected()) {
        m_serverAvailable = false;
        return;
    }
    // The service's signals name notifications by their ids; only our own are acted on.
    m_bus.connect(m_service, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(m_service, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    askCapabilities();
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::askCapabilities()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(m_service, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QStringList> reply = *w;
        w->deleteLater();
        if (reply.isError())
            return; // asked again by the first notification's own failure, if any
        m_capabilitiesKnown = true;
        m_actions = reply.value().contains(QStringLiteral("actions"));
        m_markup = reply.value().contains(QStringLiteral("body-markup"));
    });
}

void DesktopNotifier::notify(const QString& title, const QString& body,
                             const QList<QPair<QString, QString>>& actions, const Subject& subject)
{
    if (!m_bus.isConnected()) {
        Q_EMIT fallbackNeeded(title, body, subject);
        return;
    }
    // Servers without actions ignore them; before their answer is known they are sent.
    QStringList actionList;
    if (!m_capabilitiesKnown || m_actions)
        for (const auto& [key, label] : actions)
            actionList << key << label;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quillmere"));
    hints.insert(QStringLiteral("category"), subject.kind == Subject::Message
                                                 ? QStringLiteral("im.received")
                                                 : QStringLiteral("im"));
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, kPath, kInterface, QStringLiteral("Notify"));
    // A server that reads markup shows what the sender typed as typed.
    call << QStringLiteral("Quillmere") << uint(0) << QStringLiteral("quillmere") << title
         << (m_markup ? body.toHtmlEscaped() : body) << actionList << hints << kExpireMs;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, body, subject](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<uint> reply = *w;
                w->deleteLater();
                if (reply.isError()) {
                    if (m_serverAvailable)
                        qCInfo(lcNotify, "No desktop notification server: %s",
                               qPrintable(reply.error().message()));
                    m_serverAvailable = false;
                    Q_EMIT fallbackNeeded(title, body, subject);
                    return;
                }
                if (!m_serverAvailable || !m_capabilitiesKnown) {
                    m_serverAvailable = true;
                    askCapabilities(); // a server that came later may offer other things
                }
                m_shown.insert(reply.value(), subject);
            });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd())
        return;
    const Subject subject = *it;
    Q_EMIT actionInvoked(action, subject);
}

void DesktopNotifier::onNotificationClosed(uint id, uint)
{
    m_shown.remove(id);
}
