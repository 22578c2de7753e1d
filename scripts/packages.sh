# Sourced by the run and test scripts: makes sure the Debian packages they need are installed.
# As root the missing ones are installed with apt-get; otherwise the script stops with the line to run.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

BUILD_PACKAGES=(g++ cmake make pkg-config libgmp-dev libffi-dev qt6-base-dev libxcb1-dev googletest libgtest-dev libbenchmark-dev)
# The window tests: an X server, a session bus with an accessibility bus and a screen reader's
# client library, and the screen reader Orca with its speech service, a window manager and a tool
# that presses keys and clicks.
WINDOW_TEST_PACKAGES=(xvfb xauth dbus-daemon dbus-bin at-spi2-core python3-pyatspi orca speech-dispatcher openbox
  xdotool)
