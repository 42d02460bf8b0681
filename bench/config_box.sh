#!/usr/bin/env bash
# Time from process start to the configuration box on screen, for a saver of N slides
# (default 500), under Xvfb; the configuration form reads no slide tables.
# Usage: bench/config_box.sh [BUILD_DIR] [N] [RUNS]
RUN_MODE=/c TRACE_MARK="configuration box shown" exec "$(dirname "$0")/first_slide.sh" "$@"
