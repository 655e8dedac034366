#!/usr/bin/env python3
"""Checks the Windows ZIP as a user meets it: one top folder holding the
program, the DLLs it loads and Qt's plugin folders beside it (Explorer's
"Extract all" then gives a folder whose program starts with a double-click).
On Windows it also unpacks the ZIP and starts the program with nothing but
Windows' own folders on PATH: it must show its window within 20 seconds.

Usage: check_windows_zip.py <package.zip> [--layout-only]"""
import os
import pathlib
import subprocess
import sys
import tempfile
import time
import zipfile

PROGRAM = "vantorix-blender-components.exe"
WINDOW_TITLE = "Vantorix Blender Components"
# What must stand beside the program: Qt, its Windows platform plugin, the
# Visual C++ runtime, curl, and the window icon the program loads by name.
BESIDE_PROGRAM = [
    "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "Qt6Network.dll",
    "platforms/qwindows.dll",
    "vcruntime140.dll", "msvcp140.dll",
    "libcurl.dll",
    "vantorix-icon.ico",
]
# Folders of a layout that does not start: Qt's defaults for its deploy tool.
NOT_EXPECTED = ["bin/", "plugins/"]


def layout_problems(names):
    """What is wrong with the entries of the ZIP (names with "/" separators)."""
    files = [name for name in names if not name.endswith("/")]
    tops = {name.split("/", 1)[0] for name in names}
    if len(tops) != 1 or any("/" not in name for name in files):
        return [f"the ZIP holds {sorted(tops)} at its top, not one folder"]
    top = tops.pop() + "/"
    inside = {name[len(top):].lower() for name in names}
    problems = []
    if PROGRAM.lower() not in inside:
        problems.append(f"{top}{PROGRAM} is missing")
    for wanted in BESIDE_PROGRAM:
        if wanted.lower() not in inside:
            problems.append(f"{wanted} is not beside the program")
    for folder in NOT_EXPECTED:
        if any(name.startswith(folder) for name in inside):
            problems.append(f"the ZIP has a {folder} folder; the program's folder must be flat")
    if any(name.startswith("vc_redist") for name in inside):
        problems.append("the ZIP carries the Visual C++ installer instead of its DLLs")
    return problems


def window_of(pid):
    """The title of a visible top-level window of process `pid`, if it has one."""
    import ctypes
    from ctypes import wintypes
    user32 = ctypes.windll.user32
    user32.GetWindowThreadProcessId.argtypes = [wintypes.HWND, ctypes.POINTER(wintypes.DWORD)]
    user32.IsWindowVisible.argtypes = [wintypes.HWND]
    user32.GetWindowTextW.argtypes = [wintypes.HWND, wintypes.LPWSTR, ctypes.c_int]
    titles = []

    @ctypes.WINFUNCTYPE(wintypes.BOOL, wintypes.HWND, wintypes.LPARAM)
    def visit(window, _):
        owner = wintypes.DWORD()
        user32.GetWindowThreadProcessId(window, ctypes.byref(owner))
        if owner.value == pid and user32.IsWindowVisible(window):
            text = ctypes.create_unicode_buffer(256)
            user32.GetWindowTextW(window, text, 256)
            titles.append(text.value)
        return True

    user32.EnumWindows(visit, 0)
    return next((title for title in titles if title == WINDOW_TITLE), None)


def starts_alone(archive):
    """Unpacks the ZIP and starts the program with Windows' folders alone on PATH;
    it has started once its window shows."""
    import ctypes
    # A missing DLL then ends the program with a status instead of holding it
    # in a dialog that nobody on the runner closes; children inherit the mode.
    SEM_FAILCRITICALERRORS, SEM_NOGPFAULTERRORBOX = 0x0001, 0x0002
    ctypes.windll.kernel32.SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX)
    with tempfile.TemporaryDirectory() as folder:
        with zipfile.ZipFile(archive) as package:
            package.extractall(folder)
        program = next(pathlib.Path(folder).glob(f"*/{PROGRAM}"))
        system_root = os.environ.get("SystemRoot", r"C:\Windows")
        environment = {key: value for key, value in os.environ.items()
                       if key.upper() not in ("PATH", "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH",
                                              "QML2_IMPORT_PATH", "QT_QPA_PLATFORM")}
        environment["PATH"] = os.pathsep.join(
            [os.path.join(system_root, "System32"), system_root,
             os.path.join(system_root, "System32", "Wbem")])
        running = subprocess.Popen([str(program)], cwd=program.parent, env=environment)
        try:
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline:
                code = running.poll()
                if code is not None:
                    print(f"the unpacked program ended at once, exit code {code & 0xFFFFFFFF:#x}",
                          file=sys.stderr)
                    return False
                if window_of(running.pid):
                    print("the unpacked program shows its window with nothing but Windows on PATH")
                    return True
                time.sleep(0.25)
            print("the unpacked program showed no window within 20 seconds", file=sys.stderr)
            return False
        finally:
            if running.poll() is None:
                running.kill()
                running.wait()


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "--layout-only"]
    if len(arguments) != 1:
        sys.exit(__doc__)
    archive = arguments[0]
    with zipfile.ZipFile(archive) as package:
        names = [info.filename.replace("\\", "/") for info in package.infolist()]
    problems = layout_problems(names)
    for problem in problems:
        print(f"{archive}: {problem}", file=sys.stderr)
    if problems:
        print("The ZIP holds:\n  " + "\n  ".join(names), file=sys.stderr)
        sys.exit(1)
    print(f"{archive}: one folder with the program, its DLLs and plugin folders beside it")
    if "--layout-only" not in sys.argv and not starts_alone(archive):
        sys.exit(1)


if __name__ == "__main__":
    main()
