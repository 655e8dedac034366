#!/usr/bin/env python3
"""A 512 MiB download with the window shown and its bar painting, against curl
writing and flushing the same file, both from the tests' HTTPS content server
(tests/support/content_server.py) on loopback, which sends the file with its
length. Prints one Markdown table row.

Usage: download_shown.py BUILD_FOLDER"""
import base64
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

from reference import curl_download
from served import post_route, start_content_server

build = os.path.abspath(sys.argv[1])
bench = os.path.join(build, "bench", "vantorix-bench")
environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
size = 512 * 1024 * 1024


def main():
    work = tempfile.mkdtemp()
    origin, cert, stop_server = start_content_server(work)
    try:
        manifest = b'{"Big Pack": "big.streamDeckIconPack"}'
        post_route(origin, cert, {"path": "/attachments/icons/manifest.json", "status": 200,
                                  "body_base64": base64.b64encode(manifest).decode()})
        post_route(origin, cert, {"path": "/attachments/icons/big.streamDeckIconPack",
                                  "mode": "generated", "size": size})
        big = origin + "/attachments/icons/big.streamDeckIconPack"
        curl_target = os.path.join(work, "curl.bin")

        def shown():
            out = subprocess.run([bench, "shown-download", cert, origin], capture_output=True,
                                 text=True, env=environment, check=True).stdout
            _, seconds, paints = next(l for l in out.splitlines()
                                      if l.startswith("shown-download ")).split()
            return float(seconds), int(paints)

        curl_times, app_times, paints = [], [], []
        for _ in range(5):
            curl_times.append(curl_download(big, cert, curl_target, flush=True))
            seconds, painted = shown()
            app_times.append(seconds)
            paints.append(painted)
        app, curl = statistics.median(app_times), statistics.median(curl_times)
        mib = size / (1024 * 1024)
        print(f"| 512 MiB download, window shown | {mib / app:.0f} MiB/s, "
              f"{statistics.median(paints)} paint events | curl -o, file flushed "
              f"{mib / curl:.0f} MiB/s | {app / curl:.2f}x the time | within 1.05x |")
    finally:
        stop_server()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
