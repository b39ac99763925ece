#!/usr/bin/env bash
# Sets up, builds and starts Pictavo; arguments (a folder, say) are handed to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
exec "$here/${BUILD_DIR:-build}/bin/pictavo" "$@"
