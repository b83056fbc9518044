#!/bin/sh
# Checks that every include between folders of src/ looks down the house:
# a folder may include its own headers and those of lower floors, never
# those of its own floor's other folders or of a higher floor. Prints each
# include that breaks this and exits 1.
#
# Usage: tests/include_floors.sh SRC_DIR
set -u
src=${1:?usage: include_floors.sh SRC_DIR}

# Floor of each folder, from the ground up (the README's layout table).
floor_of() {
    case $1 in
        core) echo 0 ;;
        board) echo 1 ;;
        eval | suicide_tables) echo 2 ;;
        search | partner) echo 3 ;;
        proof | book | config) echo 4 ;;
        control) echo 5 ;;
        tools) echo 6 ;;
        interface) echo 7 ;;
        *) echo "" ;;
    esac
}

status=0
for file in $(find "$src" -name '*.cpp' -o -name '*.h' | sort); do
    folder=$(basename "$(dirname "$file")")
    own=$(floor_of "$folder")
    if [ -z "$own" ]; then
        echo "$file: the folder $folder has no floor"
        status=1
        continue
    fi
    for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
        target=${included%%/*}
        [ "$target" = "$folder" ] && continue
        floor=$(floor_of "$target")
        if [ -z "$floor" ]; then
            echo "$file: includes $included, outside the folders of src/"
            status=1
        elif [ "$floor" -ge "$own" ]; then
            echo "$file (floor $own) includes $included (floor $floor)"
            status=1
        fi
    done
done
exit $status
