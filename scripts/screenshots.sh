#!/usr/bin/env bash
# Redraws the README's pictures (docs/*.png) from the real window, offscreen. The
# catalogue pages are filled from the sample manifests in docs/samples, served by
# the tests' HTTPS content server on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# Japanese and emoji for the realistic catalogue's names, as a user's system has them.
for font in fonts-ipafont-gothic fonts-noto-color-emoji; do
    dpkg-query -W -f='${Status}' "$font" 2>/dev/null | grep -q 'install ok installed' ||
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$font" >/dev/null
done
cmake -S . -B build/tools -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTORIX_BUILD_TESTS=OFF \
    -DVANTORIX_BUILD_TOOLS=ON >/dev/null
cmake --build build/tools --target vantorix-screenshots

server=$(mktemp -d)
trap 'python3 tests/support/content_server.py stop "$server"; rm -rf "$server"' EXIT
python3 tests/support/content_server.py start "$server"
port=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["https"])' "$server/server.json")
origin="https://127.0.0.1:$port"

python3 - "$origin" "$server/ca.pem" <<'PY'
import base64, json, ssl, sys, urllib.request
origin, ca = sys.argv[1], sys.argv[2]
context = ssl.create_default_context(cafile=ca)
for prefix, sample in (("", ""), ("/realistic", "realistic-")):
    for kind in ("profiles", "icons"):
        with open(f"docs/samples/{sample}{kind}-manifest.json", "rb") as manifest:
            route = {"path": f"{prefix}/attachments/{kind}/manifest.json", "status": 200,
                     "body_base64": base64.b64encode(manifest.read()).decode()}
        request = urllib.request.Request(origin + "/__routes__", data=json.dumps(route).encode())
        urllib.request.urlopen(request, context=context).read()
PY

# A 1920x1080 screen, on which the window opens at 700x700 as it does on a desktop.
QT_QPA_PLATFORM="offscreen:configfile=$PWD/tests/support/screens/desktop-1920x1080.json" \
    build/tools/tools/vantorix-screenshots docs "$origin" "$server/ca.pem"
