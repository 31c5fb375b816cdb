#!/usr/bin/env python3
# A desktop shell in miniature for the tray scenario: a StatusNotifierWatcher with a host
# registered (what a panel with a tray offers over D-Bus) and a notification server that prints
# what it is asked to show and, with --click, clicks each notification a second later: its
# "open" action where it offers one, else the notification itself.
import sys
import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
def log(*a):
    print(*a, flush=True)

class Watcher(dbus.service.Object):
    IFACE = "org.kde.StatusNotifierWatcher"
    def __init__(self):
        self.items = []
        super().__init__(bus, "/StatusNotifierWatcher")
    @dbus.service.method(IFACE, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names its bus name, or only its object path on the caller's connection.
        svc, path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
        self.items.append(f"{svc}{path}")
        log("item-registered")
        GLib.timeout_add(1500, self.describe, svc, path)
    def describe(self, svc, path):
        try:
            obj = bus.get_object(svc, path)
            props = dbus.Interface(obj, "org.freedesktop.DBus.Properties").GetAll("org.kde.StatusNotifierItem")
            tip = props.get("ToolTip")
            log(f"item title={props.get('Title')!s} status={props.get('Status')!s} "
                f"tooltip={str(tip[2]) if tip else ''!r} pixmaps={len(props.get('IconPixmap', []))}")
        except Exception as e:
            log(f"item unreadable: {e}")
        return False
    @dbus.service.method(IFACE, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass
    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, iface, prop):
        return self.GetAll(iface)[prop]
    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="s", out_signature="a{sv}")
    def GetAll(self, iface):
        return {"RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "IsStatusNotifierHostRegistered": dbus.Boolean(True),
                "ProtocolVersion": dbus.Int32(0)}
    @dbus.service.signal(IFACE, signature="s")
    def StatusNotifierItemRegistered(self, s): pass
    @dbus.service.method("org.freedesktop.DBus.Introspectable", in_signature="", out_signature="s")
    def Introspect(self):
        return """<node><interface name="org.kde.StatusNotifierWatcher">
<method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
<method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
<property name="RegisteredStatusNotifierItems" type="as" access="read"/>
<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
<property name="ProtocolVersion" type="i" access="read"/>
<signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
</interface>
<interface name="org.freedesktop.DBus.Properties">
<method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
<method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
</interface></node>"""

class Notifications(dbus.service.Object):
    IFACE = "org.freedesktop.Notifications"
    def __init__(self):
        self.next = 1
        super().__init__(bus, "/org/freedesktop/Notifications")
    @dbus.service.method(IFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "actions"]
    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        nid = self.next; self.next += 1
        keys = [str(k) for k in actions[0::2]]
        log(f"notify app={str(app)!r} summary={str(summary)!r} body={str(body)!r} actions={','.join(keys)}")
        if "--click" in sys.argv:
            GLib.timeout_add(1000, self.click, nid, "open" if "open" in keys else "default")
        return nid
    def click(self, nid, key):
        log(f"clicked {key}")
        self.ActionInvoked(nid, key)
        return False
    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def CloseNotification(self, nid): pass
    @dbus.service.method(IFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("look", "qm", "1", "1.2")
    @dbus.service.signal(IFACE, signature="us")
    def ActionInvoked(self, nid, key): pass
    @dbus.service.signal(IFACE, signature="uu")
    def NotificationClosed(self, nid, reason): pass

watcher = Watcher()
notifications = Notifications()
bus.request_name("org.kde.StatusNotifierWatcher")
bus.request_name("org.freedesktop.Notifications")
log("desktop-ready")
GLib.MainLoop().run()
