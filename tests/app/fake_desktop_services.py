#!/usr/bin/python3
"""A stand-in for the desktop's notification service and file manager on the session bus.

Records every Notify and ShowItems call as a JSON line in the file given as the first argument;
with --click, answers each notice that has a default action by invoking it, as a user's click
would. Prints "ready" once it owns both names.
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NOTIFICATIONS = 'org.freedesktop.Notifications'
FILE_MANAGER = 'org.freedesktop.FileManager1'


def record(entry):
    with open(sys.argv[1], 'a', encoding='utf-8') as out:
        out.write(json.dumps(entry, ensure_ascii=False) + '\n')


class Notifications(dbus.service.Object):
    def __init__(self, bus, click):
        super().__init__(bus, '/org/freedesktop/Notifications')
        self.last_id = 0
        self.click = click

    @dbus.service.method(NOTIFICATIONS, in_signature='susssasa{sv}i', out_signature='u')
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        self.last_id += 1
        notice = self.last_id
        record({'call': 'Notify', 'id': notice, 'app_name': str(app_name), 'app_icon': str(app_icon),
                'summary': str(summary), 'body': str(body), 'actions': [str(a) for a in actions],
                'hints': {str(k): str(v) for k, v in hints.items()}})
        if self.click and 'default' in actions[::2]:
            # after the reply has gone out
            GLib.idle_add(lambda: self.ActionInvoked(notice, 'default') and False)
        return notice

    @dbus.service.method(NOTIFICATIONS, in_signature='', out_signature='as')
    def GetCapabilities(self):
        return ['actions', 'body']

    @dbus.service.method(NOTIFICATIONS, in_signature='', out_signature='ssss')
    def GetServerInformation(self):
        return ('fake', 'zemlo-tests', '1', '1.2')

    @dbus.service.method(NOTIFICATIONS, in_signature='u', out_signature='')
    def CloseNotification(self, notice):
        self.NotificationClosed(notice, 3)

    @dbus.service.signal(NOTIFICATIONS, signature='us')
    def ActionInvoked(self, notice, action):
        pass

    @dbus.service.signal(NOTIFICATIONS, signature='uu')
    def NotificationClosed(self, notice, reason):
        pass


class FileManager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, '/org/freedesktop/FileManager1')

    @dbus.service.method(FILE_MANAGER, in_signature='ass', out_signature='')
    def ShowItems(self, uris, startup_id):
        record({'call': 'ShowItems', 'uris': [str(u) for u in uris]})


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    names = [dbus.service.BusName(NOTIFICATIONS, bus, do_not_queue=True),
             dbus.service.BusName(FILE_MANAGER, bus, do_not_queue=True)]
    services = [Notifications(bus, '--click' in sys.argv[2:]), FileManager(bus)]
    print('ready', flush=True)
    GLib.MainLoop().run()
    del names, services


if __name__ == '__main__':
    main()
