#!/bin/sh
# The executable exports the eight gdbm_ names, all at one address.
set -e
binary="$1"
names=$(nm -D --defined-only "$binary" | awk '$2 == "T" && $3 ~ /^gdbm_/ {print $3}' | sort)
expected="gdbm_close
gdbm_delete
gdbm_fetch
gdbm_firstkey
gdbm_nextkey
gdbm_open
gdbm_reorganize
gdbm_store"
if [ "$names" != "$expected" ]; then
    echo "exported functions differ:"; echo "$names"; exit 1
fi
addresses=$(nm -D --defined-only "$binary" | awk '$3 ~ /^gdbm_/ {print $1}' | sort -u | wc -l)
if [ "$addresses" -ne 1 ]; then
    echo "the gdbm_ names are not one body ($addresses addresses)"; exit 1
fi
echo "eight gdbm_ names exported, one body"
