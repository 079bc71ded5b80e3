# Sourced by the scripts that need a virtual X server. start_x_server [SCREEN] starts one on a
# display number the server picks itself (-displayfd: the first one free, taken under its lock),
# so servers started side by side, by this script or another, never land on the same display.
# It exports DISPLAY once the server takes connections and sets x_server_pid; the caller stops
# it (stop_x_server) when done.
x_server_pid=""
start_x_server() {
  local screen=${1:-1280x800x24} number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  x_server_pid=$!
  # The number is written once the server listens.
  for _ in $(seq 300); do
    [ -s "$number_file" ] && break
    if ! kill -0 "$x_server_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  local number
  number=$(tr -dc 0-9 <"$number_file")
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "the virtual X server did not start" >&2
    stop_x_server
    return 1
  fi
  export DISPLAY=":$number"
}
stop_x_server() {
  if [ -n "$x_server_pid" ]; then
    kill "$x_server_pid" 2>/dev/null || true
    wait "$x_server_pid" 2>/dev/null || true
  fi
  x_server_pid=""
}
