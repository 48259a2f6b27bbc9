# Sourced by test.sh and run.sh: a clone in any folder reuses what an earlier build of the same
# sources compiled (paths below the base folder are hashed relative, the working folder not at all).
CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
export CCACHE_BASEDIR
export CCACHE_NOHASHDIR=1
# The resource compiler writes each file's modification time into its output; a fresh clone's times
# differ, so a fixed time keeps the generated source, and with it the cached object, the same.
export QT_RCC_SOURCE_DATE_OVERRIDE="${QT_RCC_SOURCE_DATE_OVERRIDE:-1}"
