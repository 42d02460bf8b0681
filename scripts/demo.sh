#!/usr/bin/env bash
# Builds the project and the demo saver, then starts it as a presentation.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec bash demo/run-demo.sh
