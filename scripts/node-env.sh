# Sourced by every script before it runs node, npm or CMake: puts the project's own Node.js (which
# scripts/install-deps.sh installs where the machine's Node.js is too old) first on PATH. CMake
# keeps the npm and node it found at the first configure, and the C++ tests start node, so this
# has to happen before either.
NIMBREL_NODE_HOME="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.toolchain/node"
if [ -x "$NIMBREL_NODE_HOME/bin/node" ]; then
  case ":$PATH:" in
    *":$NIMBREL_NODE_HOME/bin:"*) ;;
    *) export PATH="$NIMBREL_NODE_HOME/bin:$PATH" ;;
  esac
fi
