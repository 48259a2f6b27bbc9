# Sourced by test.sh and run.sh: a clone in any folder reuses what an earlier build of the same
# sources compiled (paths below the base folder are hashed relative, the working folder not at all).
CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
export CCACHE_BASEDIR
export CCACHE_NOHASHDIR=1
