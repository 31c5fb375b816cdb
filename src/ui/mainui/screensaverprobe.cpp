// Asynchronous GetActive calls to the freedesktop screen saver service.
#include "ui/mainui/screensaverprobe.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "ui/mainui/sessionbus.h"

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// A screen saver that does not answer within this time counts as not running this round.
constexpr int kTimeoutMs = 2000;
} // namespace

ScreenSaverProbe::ScreenSaverProbe(QObject* parent) : ScreenSaverProbe(sessionBusIfAny(), parent) {}

ScreenSaverProbe::ScreenSaverProbe(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
}

bool ScreenSaverProbe::IsScreenSaverRunning()
{
    if (!m_asking)
        ask();
    return m_active;
}

void ScreenSaverProbe::ask()
{
    if (!m_connection.isConnected()) {
        m_active = false;
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetActive"));
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call, kTimeoutMs), this);
    m_asking = true;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<bool> reply = *w;
        m_active = !reply.isError() && reply.value();
        m_asking = false;
        w->deleteLater();
        Q_EMIT answered(m_active);
    });
}
