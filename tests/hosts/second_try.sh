#!/bin/sh
# Runs a test and, when it fails, once more, saying so: for the one test that
# runs against a real X server and real time. Exit 77 (skipped) is final.
"$@"
rc=$?
if [ "$rc" -eq 0 ] || [ "$rc" -eq 77 ]; then exit "$rc"; fi
echo "second_try: the first run failed (exit $rc); running it once more" >&2
exec "$@"
