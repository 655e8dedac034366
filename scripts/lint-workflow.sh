#!/usr/bin/env bash
# Validates the GitHub Actions workflows with action-validator (from the npm
# registry). The workflows themselves cannot run here.
set -euo pipefail
cd "$(dirname "$0")/.."

tools=build/npm-tools
for _ in 1 2 3; do
    [ -x "$tools/node_modules/.bin/action-validator" ] && break
    npm install --silent --no-audit --no-fund --prefix "$tools" @action-validator/cli@0.6.0 \
        >/dev/null || sleep 5
done
for workflow in .github/workflows/*.yml; do
    "$tools/node_modules/.bin/action-validator" "$workflow"
    echo "valid: $workflow"
done
