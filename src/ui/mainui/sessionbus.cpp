// The session bus, or none.
#include "ui/mainui/sessionbus.h"

QDBusConnection sessionBusIfAny()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return QDBusConnection(QString());
    return QDBusConnection::sessionBus();
}
