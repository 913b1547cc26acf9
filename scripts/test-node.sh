# Sourced by the scripts that run the end-to-end tests and the page benchmarks, which need
# Node.js 20 or newer. Debian 12's own Node.js is 18 (enough to build and start Keplin), so where
# the machine's is older, the npm registry's `node` package of this pinned version is installed
# into .tools/node of the project, never over the system's, and put first on PATH.
keplin_test_node_version=20.20.2
keplin_test_node_prefix="$PWD/.tools/node"

# Makes `node` on PATH one of version 20 or newer, installing the pinned one when the machine's is
# older; once installed, it is used again without installing anything.
use_test_node() {
  if [ "$(node -p 'process.versions.node.split(".")[0]')" -ge 20 ]; then return; fi
  local bin="$keplin_test_node_prefix/node_modules/.bin"
  if [ "$("$bin/node" --version 2>/dev/null)" != "v$keplin_test_node_version" ]; then
    echo "Installing Node.js $keplin_test_node_version for the tests into .tools/node (this machine's is $(node --version))."
    npm install --prefix "$keplin_test_node_prefix" --no-save --no-audit --no-fund --loglevel=error \
      "node@$keplin_test_node_version" >/dev/null
  fi
  export PATH="$bin:$PATH"
}
