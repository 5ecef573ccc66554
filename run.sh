#!/usr/bin/env bash
# Installs what is missing, builds and starts Velmora (on the simulated unit
# when no hardware is attached). "./run.sh dso" starts it with simulated oscilloscopes;
# "./run.sh ostrana" starts Ostrana connected to its simulated oscilloscope box.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "${1:-}" = "dso" ]; then
  # Velmora with simulated oscilloscopes: dso-sim answers for every maker the DSO module drives
  # over VISA on loopback ports, and for a Tessaro scope on a pseudo-terminal, and writes their
  # resources into a VISA remap file, which the program's VISA library and the Tessaro driver
  # read. The simulated PicoScope unit library and the libusb-0.1 with a simulated Owon scope come
  # from the program tree's "sim" folder.
  shift
  cmake --build "$BUILD" -j"$(nproc)" --target velmora dso-sim ps3000a_fake usb0_owon_sim
  BIN="$BUILD"/stage/opt/velmora/bin
  REMAP=$(mktemp "${TMPDIR:-/tmp}/velmora-dso.XXXXXX")
  "$BIN"/dso-sim --remap "$REMAP" --tessaro "${DSO_SIM_TESSARO:-TESSARO,WQX-3102,TS0001,2.1}" &
  SIM=$!
  trap 'kill "$SIM" 2>/dev/null; rm -f "$REMAP"' EXIT
  # The serial resource is written last: once it is there, every resource is.
  for _ in $(seq 50); do grep -q '^ASRL' "$REMAP" && break; sleep 0.1; done
  VISA_REMAP="$REMAP" LD_LIBRARY_PATH="$BIN/../sim${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$BIN"/velmora "$@"
  exit $?
fi
if [ "${1:-}" = "ostrana" ]; then
  # Ostrana connected to its simulator: ostrana-sim listens on high loopback ports and writes
  # the resources of 127.0.0.1 (ports 23 and 80) into a VISA remap file. It runs as a
  # co-process and ends when this script does (its standard input closes).
  shift
  cmake --build "$BUILD" -j"$(nproc)" --target ostrana ostrana-sim
  BIN="$BUILD"/stage/opt/velmora/bin
  REMAP=$(mktemp "${TMPDIR:-/tmp}/ostrana-sim.XXXXXX")
  trap 'rm -f "$REMAP"' EXIT
  # The box also answers discovery on a high loopback UDP port; Ostrana's settings for this
  # run send the discovery there and count a ping of 127.0.0.1 as answered.
  DISCOVERY_PORT=${OSTRANA_DISCOVERY_PORT:-45000}
  CONFIG=$(mktemp -d "${TMPDIR:-/tmp}/ostrana-config.XXXXXX")
  trap 'rm -rf "$REMAP" "$CONFIG"' EXIT
  mkdir -p "$CONFIG/Ostrana"
  USER_INI="${XDG_CONFIG_HOME:-$HOME/.config}/Ostrana/ostrana.ini"
  [ -f "$USER_INI" ] && grep -v -i '^\(BroadcastAddress\|DiscoveryPort\|PingAnswers\)=' "$USER_INI" | \
    grep -v -i '^\[Network\]' > "$CONFIG/Ostrana/ostrana.ini"
  printf '[Network]\nBroadcastAddress=127.0.0.1\nDiscoveryPort=%s\nPingAnswers=127.0.0.1\n' "$DISCOVERY_PORT" \
    >> "$CONFIG/Ostrana/ostrana.ini"
  coproc OSTRANA_SIM { exec "$BIN"/ostrana-sim --remap "$REMAP" --ip 127.0.0.1 --model DQV105x4 \
    --discovery-port "$DISCOVERY_PORT"; }
  for _ in $(seq 50); do [ -s "$REMAP" ] && break; sleep 0.1; done
  # "./run.sh ostrana select" starts on the instrument selection panel instead of "-ip".
  if [ "${1:-}" = "select" ]; then
    shift
    XDG_CONFIG_HOME="$CONFIG" VISA_REMAP="$REMAP" "$BIN"/ostrana "$@"
  else
    XDG_CONFIG_HOME="$CONFIG" VISA_REMAP="$REMAP" "$BIN"/ostrana -ip 127.0.0.1 "$@"
  fi
  exit $?
fi
cmake --build "$BUILD" -j"$(nproc)" --target velmora
exec "$BUILD"/stage/opt/velmora/bin/velmora "$@"
