#!/usr/bin/python3
# Prints, as JSON, what a person reads in the dialogs on screen: for each
# showing dialog window of every application on the accessibility bus, its
# role, title, labels' texts, buttons' names and the chosen entries of its
# drop-down lists (a file chooser's filter). Read through AT-SPI, from the
# toolkit's own widgets; the program must run with its accessibility bridge
# (NO_AT_BRIDGE=0).
import json

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

DIALOGS = {'alert', 'dialog', 'file chooser'}
BUTTONS = {'push button', 'toggle button'}


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def read(node, found, depth=0):
    if depth > 40 or not showing(node):
        return
    role = node.get_role_name()
    name = node.get_name() or ''
    if role == 'label' and name:
        found['labels'].append(name)
    elif role in BUTTONS and name:
        found['buttons'].append(name)
    elif role == 'combo box':
        found['choices'].append(name)
        return
    elif role in ('table', 'tree table', 'list'):
        return  # the files and places listed are the folder's, not ours
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            read(child, found, depth + 1)


def main():
    desktop = Atspi.get_desktop(0)
    dialogs = []
    for a in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(a)
        if app is None:
            continue
        for w in range(app.get_child_count()):
            window = app.get_child_at_index(w)
            if window is None or window.get_role_name() not in DIALOGS or not showing(window):
                continue
            found = {'role': window.get_role_name(), 'title': window.get_name() or '',
                     'labels': [], 'buttons': [], 'choices': []}
            for i in range(window.get_child_count()):
                child = window.get_child_at_index(i)
                if child is not None:
                    read(child, found)
            dialogs.append(found)
    print(json.dumps(dialogs))


main()
