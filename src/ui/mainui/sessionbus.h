// The desktop session's bus, where one is to be had.
#pragma once

#include <QDBusConnection>

// The session bus; a connection that is not connected when the environment names no bus
// (without an address the bus library would try to start a bus of its own).
QDBusConnection sessionBusIfAny();
