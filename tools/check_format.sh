#!/usr/bin/env bash
# Checks every tracked C++ file against .clang-format without changing it: exit 1
# and the places that differ when one is laid out otherwise (`make format` mends
# them). Exit 77, which the suite reports as skipped, when the tree is not a git
# checkout, since then there is no list of what is tracked.
#
#     tools/check_format.sh [root]
set -uo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root" || exit 1

if ! command -v git >/dev/null || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "skipped: $(pwd) is not a git checkout (or git is missing), so the tracked files are unknown"
    exit 77
fi
formatter=${CLANG_FORMAT:-clang-format}
if ! command -v "$formatter" >/dev/null; then
    echo "$formatter is missing: scripts/install-deps installs it"
    exit 1
fi
"$formatter" --version

# A tracked file deleted in the working tree is not there to check.
files=()
while IFS= read -r -d '' file; do
    [[ -f $file ]] && files+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')
if [[ ${#files[@]} -eq 0 ]]; then
    echo "no tracked C++ files in $(pwd)"
    exit 1
fi

if printf '%s\0' "${files[@]}" | xargs -0 -P 4 -n 40 "$formatter" --dry-run --Werror; then
    echo "${#files[@]} files laid out as .clang-format says"
    exit 0
fi
echo "laid out otherwise than .clang-format says: run make format"
exit 1
