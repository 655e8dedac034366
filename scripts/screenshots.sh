#!/usr/bin/env bash
# Redraws the README's pictures (docs/*.png) from the real window, offscreen. The
# catalogue pages are filled from the sample manifests in docs/samples, served by
# the tests' HTTPS content server on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/tools -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTORIX_BUILD_TESTS=OFF \
    -DVANTORIX_BUILD_TOOLS=ON >/dev/null
cmake --build build/tools --target vantorix-screenshots

server=$(mktemp -d)
trap 'python3 tests/catalogue/content_server.py stop "$server"; rm -rf "$server"' EXIT
python3 tests/catalogue/content_server.py start "$server"
port=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["https"])' "$server/server.json")
origin="https://127.0.0.1:$port"

python3 - "$origin" "$server/ca.pem" <<'PY'
import base64, json, ssl, sys, urllib.request
origin, ca = sys.argv[1], sys.argv[2]
context = ssl.create_default_context(cafile=ca)
for kind in ("profiles", "icons"):
    with open(f"docs/samples/{kind}-manifest.json", "rb") as manifest:
        route = {"path": f"/attachments/{kind}/manifest.json", "status": 200,
                 "body_base64": base64.b64encode(manifest.read()).decode()}
    request = urllib.request.Request(origin + "/__routes__", data=json.dumps(route).encode())
    urllib.request.urlopen(request, context=context).read()
PY

QT_QPA_PLATFORM=offscreen build/tools/tools/vantorix-screenshots docs "$origin" "$server/ca.pem"
