#!/bin/sh
# Runs one compile or link step of the build and keeps what it printed on standard error beside
# its output, in <output>.messages, so that check_build_messages.py reads every message of the
# build whichever steps a later build ran again. A step that printed nothing leaves no such file.
# Usage: keep_messages.sh <output> -- <command...>
out=$1
shift
[ "$1" = "--" ] && shift
"$@" 2>"$out.messages"
status=$?
cat "$out.messages" >&2
[ -s "$out.messages" ] || rm -f "$out.messages"
exit $status
