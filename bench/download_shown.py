#!/usr/bin/env python3
"""A 512 MiB download with the window shown and its bar painting, against curl
writing and flushing the same file, both from the tests' HTTPS content server
(tests/support/content_server.py) on loopback, which sends the file with its
length. Prints one Markdown table row.

Usage: download_shown.py BUILD_FOLDER"""
import base64
import json
import os
import ssl
import statistics
import subprocess
import sys
import tempfile
import urllib.request

from reference import curl_download

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
server_script = os.path.join(root, "tests", "support", "content_server.py")
build = os.path.abspath(sys.argv[1])
bench = os.path.join(build, "bench", "vantorix-bench")
environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
size = 512 * 1024 * 1024


def post_route(origin, ca, route):
    context = ssl.create_default_context(cafile=ca)
    request = urllib.request.Request(origin + "/__routes__", data=json.dumps(route).encode())
    urllib.request.urlopen(request, context=context).read()


def main():
    work = tempfile.mkdtemp()
    server = os.path.join(work, "server")
    subprocess.run([sys.executable, server_script, "start", server], check=True)
    try:
        with open(os.path.join(server, "server.json")) as f:
            origin = f"https://127.0.0.1:{json.load(f)['https']}"
        cert = os.path.join(server, "ca.pem")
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
        subprocess.run([sys.executable, server_script, "stop", server])


if __name__ == "__main__":
    main()
