#!/usr/bin/env python3
"""Tests of the package checks the workflow relies on, run here on packages
made up for the purpose: a check that passes a broken package would let the
workflow keep one."""
import json
import pathlib
import plistlib
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

SCRIPTS = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(SCRIPTS))
import check_windows_zip  # noqa: E402

FLAT = ["VantorixBlenderComponents-1.0.0-win64/" + name for name in [
    "vantorix-blender-components.exe", "vantorix-icon.ico",
    "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "Qt6Network.dll",
    "platforms/", "platforms/qwindows.dll", "styles/qmodernwindowsstyle.dll",
    "vcruntime140.dll", "vcruntime140_1.dll", "msvcp140.dll", "libcurl.dll", "zlib1.dll"]]


def replaced(names, old, new):
    return [name.replace(old, new) for name in names]


class WindowsZipLayout(unittest.TestCase):
    def check(self, names):
        with tempfile.TemporaryDirectory() as folder:
            archive = pathlib.Path(folder) / "package.zip"
            with zipfile.ZipFile(archive, "w") as package:
                for name in names:
                    package.writestr(name, b"" if name.endswith("/") else b"MZ")
            return subprocess.run(
                [sys.executable, str(SCRIPTS / "check_windows_zip.py"), str(archive),
                 "--layout-only"], capture_output=True, text=True)

    def test_flat_folder_passes(self):
        result = self.check(FLAT)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_broken_layouts_fail(self):
        top = "VantorixBlenderComponents-1.0.0-win64/"
        cases = {
            "Qt's default bin and plugins folders":
                [name.replace(top, top + "bin/") for name in FLAT if "platforms" not in name
                 and "styles" not in name] + [top + "plugins/platforms/qwindows.dll"],
            "no platform plugin": [name for name in FLAT if "qwindows" not in name],
            "no curl": [name for name in FLAT if "libcurl" not in name],
            "files at the top": replaced(FLAT, top, ""),
            "two top folders": FLAT + ["other/readme.txt"],
            "the runtime's installer": [name for name in FLAT if "140" not in name]
                + [top + "vc_redist.x64.exe"],
        }
        for case, names in cases.items():
            with self.subTest(case):
                result = self.check(names)
                self.assertEqual(result.returncode, 1, case)
                self.assertIn("package.zip: ", result.stderr)

    def test_names_compare_as_windows_does(self):
        self.assertEqual(check_windows_zip.layout_problems(replaced(FLAT, "Qt6Core", "QT6CORE")), [])


class MacInfoPlist(unittest.TestCase):
    """The checker against a property list filled in as the build fills it in."""

    @classmethod
    def setUpClass(cls):
        root = SCRIPTS.parent
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["cmake", "-S", str(root), "-B", folder, "-G", "Ninja",
                            "-DVANTORIX_BUILD_TESTS=OFF"], check=True, capture_output=True)
            with open(pathlib.Path(folder) / "src" / "Info.plist", "rb") as stream:
                cls.built = plistlib.load(stream)

    def check(self, info):
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "Info.plist"
            path.write_bytes(plistlib.dumps(info))
            return subprocess.run([sys.executable, str(SCRIPTS / "check_info_plist.py"), str(path)],
                                  capture_output=True, text=True)

    def test_the_built_plist_passes(self):
        result = self.check(self.built)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_missing_or_wrong_keys_fail(self):
        cases = {
            "NSHighResolutionCapable": None,
            "NSPrincipalClass": None,
            "CFBundleShortVersionString": "0.0.1",
            "LSMinimumSystemVersion": "10.13",
            "NSDownloadsFolderUsageDescription": " ",
            "CFBundleIconFile": "@VANTORIX_BUNDLE_ICON_FILE@",
        }
        for key, value in cases.items():
            with self.subTest(key):
                info = dict(self.built)
                if value is None:
                    del info[key]
                else:
                    info[key] = value
                result = self.check(info)
                self.assertEqual(result.returncode, 1)
                self.assertIn(key, result.stderr)


class Pins(unittest.TestCase):
    """The workflow's vcpkg commit and vcpkg.json's baseline name the same release."""

    def test_vcpkg_pin_matches_the_baseline(self):
        root = SCRIPTS.parent
        baseline = json.loads((root / "vcpkg.json").read_text())["builtin-baseline"]
        workflow = (root / ".github" / "workflows" / "build.yml").read_text()
        pinned = re.search(r"^\s*VCPKG_COMMIT:\s*([0-9a-f]{40})\s*$", workflow, re.MULTILINE)
        self.assertIsNotNone(pinned)
        self.assertEqual(pinned.group(1), baseline)

    def test_runners_are_named(self):
        workflow = (SCRIPTS.parent / ".github" / "workflows" / "build.yml").read_text()
        runners = re.findall(r"runs-on:\s*(\S+)", workflow)
        self.assertTrue(runners)
        for runner in runners:
            self.assertNotIn("latest", runner)


class MacIcon(unittest.TestCase):
    """The .icns file the macOS build draws: every entry a PNG of its own size."""

    def test_icns_entries_are_pngs_of_their_size(self):
        sizes = {b"icp4": 16, b"icp5": 32, b"icp6": 64, b"ic07": 128, b"ic08": 256, b"ic09": 512,
                 b"ic10": 1024, b"ic11": 32, b"ic12": 64, b"ic13": 256, b"ic14": 512}
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "icon.icns"
            subprocess.run([sys.executable, str(SCRIPTS.parent / "packaging" / "draw_icon.py"),
                            str(path)], check=True)
            data = path.read_bytes()
        self.assertEqual(data[:4], b"icns")
        self.assertEqual(struct.unpack(">I", data[4:8])[0], len(data))
        found = {}
        at = 8
        while at < len(data):
            kind, length = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
            picture = data[at + 8:at + length]
            self.assertEqual(picture[:8], b"\x89PNG\r\n\x1a\n", kind)
            found[kind] = struct.unpack(">II", picture[16:24])
            at += length
        self.assertEqual(at, len(data))
        self.assertEqual(found, {kind: (size, size) for kind, size in sizes.items()})


if __name__ == "__main__":
    unittest.main()
