#!/usr/bin/python3
# The window as a screen reader sees it: the app under Xvfb with a session bus and the
# accessibility bus, its tree walked over AT-SPI. Every control that is shown has a name
# and a role, the names are in the window's language, and every action of the toolbar and
# the detail pane is there to be pressed. Exits 77 (skipped) when the accessibility bus,
# its Python bindings, a session bus or Xvfb is not installed.
#
# Usage: accessibility_walk.py APP german|english
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# Each language's names of the toolbar's items, and names that only the other one has.
TOOLBAR = {
    "german": ["Scannen", "Updates prüfen", "Exportieren", "Einstellungen"],
    "english": ["Scan", "Check for updates", "Export", "Settings"],
}
OTHER_LANGUAGE_ONLY = {
    "german": ["Scan", "Export", "Settings", "Native available", "All", "Applications", "View", "File"],
    "english": ["Scannen", "Exportieren", "Einstellungen", "Native verfügbar", "Alle", "Programme",
                "Ansicht", "Datei"],
}


def main():
    app, language = sys.argv[1], sys.argv[2]
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        print("skipped: no AT-SPI bindings (python3-pyatspi)")
        return SKIPPED
    if os.environ.get("ARCHVANE_A11Y_SESSION") == "1":
        return walk(app, language)
    for tool in ("dbus-run-session", "dbus-send", "Xvfb"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is not installed")
            return SKIPPED
    if not os.access(BUS_LAUNCHER, os.X_OK):
        print("skipped: the accessibility bus (at-spi2-core) is not installed")
        return SKIPPED
    # A runtime folder of this walk's own, for the session and everything it starts: without
    # one the accessibility bus puts its socket in ~/.cache/at-spi, shared with every other walk
    # on the machine, and the app may end up on another walk's bus.
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        env = dict(os.environ, ARCHVANE_A11Y_SESSION="1", XDG_RUNTIME_DIR=runtime)
        return subprocess.call(["dbus-run-session", "--", sys.executable, __file__, app, language],
                               env=env, timeout=240)


def start_xvfb():
    # The server picks a free display itself and tells its number through the pipe.
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24",
                               "-nolisten", "tcp"], pass_fds=[write])
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        server.kill()
        return None, None
    return server, ":" + number.decode().strip()


def end_with_parent():
    # The app ends when the walk does, also when the walk is killed for taking too long.
    import ctypes
    import signal
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def stop(program):
    program.terminate()
    try:
        program.wait(timeout=10)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()


def accessibility_bus_ready(pyatspi):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        asked = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if asked.returncode == 0:
            # Asking for the desktop starts the registry and waits for it.
            pyatspi.Registry.getDesktop(0).childCount
            return True
        time.sleep(0.1)
    return False


def find_window(pyatspi, program):
    deadline = time.monotonic() + 40
    while time.monotonic() < deadline:
        if program.poll() is not None:
            return None
        time.sleep(0.1)
        for application in pyatspi.Registry.getDesktop(0):
            if application is None or (application.name or "").lower() != "archvane":
                continue
            for child in application:
                if child is not None and child.getRole() == pyatspi.ROLE_FRAME:
                    return child
    return None


def nodes(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for child in node:
        yield from nodes(child, depth + 1)


def showing(pyatspi, node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def walk(app, language):
    import pyatspi
    controls = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
                pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT,
                pyatspi.ROLE_ENTRY, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_TABLE_CELL,
                pyatspi.ROLE_LINK, pyatspi.ROLE_SLIDER, pyatspi.ROLE_PAGE_TAB}
    faults = []
    with tempfile.TemporaryDirectory() as home:
        xvfb, display = start_xvfb()
        if xvfb is None:
            print("FAIL: Xvfb did not start")
            return 1
        bus = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"])
        # The app looks for the accessibility bus once, as it starts: on a loaded machine the
        # launcher and the registry may not be up yet, and a window that started too early never
        # shows on the bus. Start it only when both answer.
        if not accessibility_bus_ready(pyatspi):
            print("FAIL: the accessibility bus did not come up")
            bus.terminate()
            xvfb.terminate()
            return 1
        config = os.path.join(home, "config", "Archvane")
        os.makedirs(config)
        with open(os.path.join(config, "Archvane.conf"), "w", encoding="utf-8") as f:
            f.write(f"[General]\nappLanguage={language}\n"
                    f"AppleLanguages={'en' if language == 'english' else 'de'}\n")
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"))
        # The demo list, no welcome sheet and no scan.
        program = subprocess.Popen([app, "UITEST_SEED_DATA"], env=env, preexec_fn=end_with_parent)
        try:
            window = find_window(pyatspi, program)
            if window is None and program.poll() is None:
                # Seen only on a heavily loaded machine: the window stays off the bus. Say
                # what the app was doing, then give it one more start.
                print("note: the window did not come onto the accessibility bus; the app's threads:")
                if shutil.which("gdb"):
                    subprocess.call(["gdb", "-p", str(program.pid), "-batch", "-ex",
                                     "thread apply all bt 20"],
                                    stdout=sys.stdout, stderr=subprocess.DEVNULL, timeout=60)
                stop(program)
                program = subprocess.Popen([app, "UITEST_SEED_DATA"], env=env, preexec_fn=end_with_parent)
                window = find_window(pyatspi, program)
            if window is None:
                print("FAIL: the window never came onto the accessibility bus"
                      + (f" (the app exited with {program.returncode})"
                         if program.poll() is not None else ""))
                return 1
            # A row selected as a screen reader would, so the detail pane shows its actions.
            tables = [n for n in nodes(window) if n.getRole() == pyatspi.ROLE_TABLE]
            if not tables:
                faults.append("no table")
            else:
                tables[0].queryTable().addRowSelection(0)
                time.sleep(1.0)

            names = []
            for node in nodes(window):
                if not showing(pyatspi, node):
                    continue
                role, name = node.getRole(), (node.name or "").strip()
                names.append(name)
                if role in controls and not name:
                    parent = node.parent
                    faults.append(f"a {node.getRoleName()} without a name, in the "
                                  f"{parent.getRoleName() if parent else '?'} "
                                  f"'{parent.name if parent else ''}'")
            buttons = {}
            for node in nodes(window):
                if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and showing(pyatspi, node):
                    buttons[node.name] = node
            for title in TOOLBAR[language]:
                if title not in buttons:
                    faults.append(f"the toolbar item '{title}' is missing")
            for word in OTHER_LANGUAGE_ONLY[language]:
                if word in names:
                    faults.append(f"'{word}' is in the other language")
            # Every button can be pressed and takes the focus; the detail pane has its actions.
            detail = [n for n in nodes(window)
                      if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and showing(pyatspi, n)
                      and (n.name or "").strip() and is_in_detail(n)]
            if len(detail) < 2:
                faults.append(f"the detail pane shows {len(detail)} actions")
            for name, node in buttons.items():
                if node.queryAction().nActions < 1:
                    faults.append(f"the button '{name}' has no action")
                # A text field's own buttons (its symbol, clearing it) go with the field.
                inField = node.parent is not None and node.parent.getRole() in (
                    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
                if not inField and not node.getState().contains(pyatspi.STATE_FOCUSABLE):
                    faults.append(f"the button '{name}' cannot take the focus")
            searches = [n for n in nodes(window)
                        if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
                        and showing(pyatspi, n)]
            if not searches:
                faults.append("no search field")
        finally:
            stop(program)
            bus.terminate()
            xvfb.terminate()
    for fault in faults:
        print("FAIL:", fault)
    print(f"{language}: {len(faults)} faults")
    return 1 if faults else 0


def is_in_detail(node):
    # Below the pane the window names "Details" in both languages.
    while node is not None:
        if (node.name or "") == "Details":
            return True
        node = node.parent
    return False


if __name__ == "__main__":
    sys.exit(main())
