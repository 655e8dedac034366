#!/usr/bin/env python3
"""Checks the macOS Info.plist: given the one the build filled in, or a built
.app bundle (whose Contents/Info.plist is read, and whose executable and icon
must be there). The keys are what makes the bundle behave as a Mac app: drawn
at full resolution on a Retina screen, named, versioned from the project,
asking for the Downloads folder with a reason.

Usage: check_info_plist.py <Info.plist | something.app>"""
import pathlib
import plistlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def project_settings():
    """The project's version and its oldest macOS, as CMakeLists.txt sets them."""
    text = (ROOT / "CMakeLists.txt").read_text()
    version = re.search(r"project\(\s*\S+\s+VERSION\s+([0-9.]+)", text)
    target = re.search(r'set\(CMAKE_OSX_DEPLOYMENT_TARGET\s+"([0-9.]+)"', text)
    if not version or not target:
        sys.exit("CMakeLists.txt: the project version or the deployment target was not found")
    return version.group(1), target.group(1)


def problems_in(info, bundle):
    version, oldest_macos = project_settings()
    expected = {
        "NSHighResolutionCapable": True,
        "NSPrincipalClass": "NSApplication",
        "CFBundlePackageType": "APPL",
        "CFBundleIdentifier": "com.vantorix.blender-components",
        "CFBundleExecutable": "vantorix-blender-components",
        "CFBundleShortVersionString": version,
        "CFBundleVersion": version,
        "LSMinimumSystemVersion": oldest_macos,
        "CFBundleIconFile": "vantorix-icon.icns",
    }
    found = []
    for key, value in expected.items():
        if info.get(key) != value:
            found.append(f"{key} is {info.get(key)!r}, not {value!r}")
    reason = info.get("NSDownloadsFolderUsageDescription")
    if not isinstance(reason, str) or not reason.strip():
        found.append("NSDownloadsFolderUsageDescription gives no reason")
    leftovers = [key for key, value in info.items()
                 if isinstance(value, str) and re.search(r"@\w+@|\$\{", value)]
    if leftovers:
        found.append(f"placeholders left in {', '.join(leftovers)}")
    if bundle:
        contents = bundle / "Contents"
        if not (contents / "MacOS" / str(info.get("CFBundleExecutable"))).is_file():
            found.append("the bundle lacks its executable")
        icon = contents / "Resources" / str(info.get("CFBundleIconFile"))
        if not icon.is_file() or icon.read_bytes()[:4] != b"icns":
            found.append(f"the bundle lacks its icon {icon.name}")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    given = pathlib.Path(sys.argv[1])
    bundle = given if given.suffix == ".app" else None
    plist = bundle / "Contents" / "Info.plist" if bundle else given
    try:
        with plist.open("rb") as stream:
            info = plistlib.load(stream)
    except (OSError, plistlib.InvalidFileException, ValueError) as error:
        sys.exit(f"{plist}: not a property list: {error}")
    found = problems_in(info, bundle)
    for problem in found:
        print(f"{plist}: {problem}", file=sys.stderr)
    if found:
        sys.exit(1)
    print(f"{plist}: the keys of a Mac app are all there")


if __name__ == "__main__":
    main()
