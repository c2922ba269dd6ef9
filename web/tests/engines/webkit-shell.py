#!/usr/bin/python3
"""A WebKitGTK browser for WebKitWebDriver that writes the page's console to its standard output.

MiniBrowser, the browser that webkit2gtk-driver names, keeps automated sessions in memory only,
and WebKitGTK writes no console message of such a session anywhere. This browser keeps its data
in the folder given by QUARFEL_WEBKIT_DATA, so the console, the page's own messages and the
engine's (a refused Content-Security-Policy directive, say), reaches standard output, one
"CONSOLE <SOURCE> <LEVEL> text" line each, which the driver's log file takes.

    WebKitWebDriver starts it as: webkit-shell.py --automation
"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402

# A line at a time, so that a browser ended by the driver loses none.
sys.stdout.reconfigure(line_buffering=True)

data = os.environ["QUARFEL_WEBKIT_DATA"]
context = WebKit2.WebContext(
    website_data_manager=WebKit2.WebsiteDataManager(
        base_data_directory=os.path.join(data, "data"),
        base_cache_directory=os.path.join(data, "cache"),
    )
)
context.set_automation_allowed("--automation" in sys.argv)
settings = WebKit2.Settings(
    enable_write_console_messages_to_stdout=True, enable_developer_extras=True
)
windows = []


def closed(view, window):
    window.destroy()
    windows.remove(window)
    if not windows:
        Gtk.main_quit()


def new_view(session):
    view = WebKit2.WebView(web_context=context, settings=settings, is_controlled_by_automation=True)
    window = Gtk.Window(default_width=1280, default_height=800)
    window.add(view)
    view.connect("close", closed, window)
    window.show_all()
    windows.append(window)
    return view


def automation_started(context, session):
    info = WebKit2.ApplicationInfo()
    info.set_name("quarfel-webkit-shell")
    info.set_version(
        WebKit2.get_major_version(), WebKit2.get_minor_version(), WebKit2.get_micro_version()
    )
    session.set_application_info(info)
    session.connect("create-web-view", new_view)


context.connect("automation-started", automation_started)
Gtk.main()
