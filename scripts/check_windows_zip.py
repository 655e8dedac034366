#!/usr/bin/env python3
"""Checks the Windows ZIP as a user meets it: one top folder holding the
program, the DLLs it loads and Qt's plugin folders beside it (Explorer's
"Extract all" then gives a folder whose program starts with a double-click).
On Windows it also unpacks the ZIP and starts the program with nothing but
Windows' own folders on PATH, and fails if the program ends within 5 seconds.

Usage: check_windows_zip.py <package.zip> [--layout-only]"""
import os
import pathlib
import subprocess
import sys
import tempfile
import time
import zipfile

PROGRAM = "vantorix-blender-components.exe"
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


def starts_alone(archive):
    """Unpacks the ZIP and starts the program with Windows' folders alone on PATH."""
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
        time.sleep(5)
        code = running.poll()
        if code is not None:
            print(f"the unpacked program ended at once, exit code {code:#x}", file=sys.stderr)
            return False
        running.kill()
        running.wait()
        print("the unpacked program starts with nothing but Windows on PATH")
        return True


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
