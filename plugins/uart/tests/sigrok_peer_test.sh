#!/bin/sh
# uartmod against sigrok's uart decoder on the same generated capture.
# Usage: sigrok_peer_test.sh TOOL WORKDIR. Exit 77 (skipped) without sigrok-cli.
set -eu
tool=$1
work=$2
if ! command -v sigrok-cli >/dev/null 2>&1; then
  echo "sigrok-cli is not installed: skipped"
  exit 77
fi
mkdir -p "$work"
"$tool" "$work/uart.vcd" "$work/ours.txt"
sigrok-cli -I vcd -i "$work/uart.vcd" -P uart:rx=ch0:baudrate=115200 -A uart=rx-data >"$work/sigrok.raw"
# "uart-1: 4F" lines; case and any other line do not matter.
sed -n 's/^uart-[0-9]*: *\([0-9A-Fa-f][0-9A-Fa-f]\)$/\1/p' "$work/sigrok.raw" | tr 'a-f' 'A-F' >"$work/sigrok.txt"
ours=$(wc -l <"$work/ours.txt")
theirs=$(wc -l <"$work/sigrok.txt")
if ! cmp -s "$work/ours.txt" "$work/sigrok.txt"; then
  echo "uartmod ($ours bytes) and sigrok-cli ($theirs bytes) differ:"
  diff "$work/ours.txt" "$work/sigrok.txt" | head -20
  exit 1
fi
echo "uartmod and sigrok-cli agree on $ours bytes"
