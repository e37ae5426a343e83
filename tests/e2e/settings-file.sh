#!/usr/bin/env bash
# The built game under Xvfb with its settings file at the rough edges: saves that fail say where and why in
# one line and end the run with a non-zero status; a huge settings file does not hold up the window.
#   settings-file.sh CASE BIN INSPECT
#   CASE: save-failures | huge-file
set -euo pipefail
CASE="$1"
BIN="$2"
INSPECT="$3"
HERE="$(dirname "${BASH_SOURCE[0]}")"
source "$HERE/xvfb-lib.sh"
IMMUTABLE=""
MOUNTED=""
STAGED=""
cleanup() {
  [ -n "$IMMUTABLE" ] && chattr -i "$IMMUTABLE" 2>/dev/null || true
  [ -n "$MOUNTED" ] && umount -l "$MOUNTED" 2>/dev/null || true
  [ -n "$STAGED" ] && rm -rf "$STAGED"
  e2e_stop
}
trap cleanup EXIT
e2e_start
export DBUS_SESSION_BUS_ADDRESS=disabled:
NAME="ひそもりの設定"

fail() {
  echo "e2e settings $CASE: $*" >&2
  [ -f "$E2E_WORK/app.log" ] && sed 's/^/  game: /' "$E2E_WORK/app.log" >&2
  exit 1
}

# Gives a file the store's codes, as the game's own save does.
store_codes() {
  python3 -c 'import os, sys
os.setxattr(sys.argv[1], "user.hisomori.type", b"PREF")
os.setxattr(sys.argv[1], "user.hisomori.creator", b"HsoK")' "$1"
}

# Starts the game (as the user in RUN_AS, if any), waits for its window, quits it by SIGTERM as a session's
# end would, and waits for its end: E2E_END is then its status, and its output is in app.log.
play_and_quit() {
  : >"$E2E_WORK/app.log"
  chmod 0666 "$E2E_WORK/app.log"
  "${RUN_AS[@]}" env --default-signal=TERM,INT,HUP "$BIN" >>"$E2E_WORK/app.log" 2>&1 &
  E2E_APP=$!
  e2e_wait_window >/dev/null || fail "$ROW: the window titled ひそもり did not appear"
  kill -TERM "$E2E_APP"
  e2e_wait_end 10
  [ "$E2E_END" != running ] || fail "$ROW: the game did not end after SIGTERM"
}

# The lines of the game's output that begin with the text.
lines_starting() {
  grep -c -F -x -e "$1" "$E2E_WORK/app.log" || true
}

case "$CASE" in
save-failures)
  # Modes bind only a normal user: as root, the game runs as nobody.
  RUN_AS=()
  owner="$(id -un)"
  if [ "$(id -u)" = 0 ]; then
    RUN_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    owner=nobody
    chmod 0755 "$E2E_WORK"
    chown -R nobody:nogroup "$HOME" "$XDG_RUNTIME_DIR"
    # The checkout may lie under a folder that only its owner may enter: that user runs a copy of the game
    # and its resources from a folder open to all.
    STAGED="$(mktemp -d /tmp/hisomori-staged-XXXXXX)"
    chmod 0755 "$STAGED"
    cp "$BIN" "$STAGED/"
    cp -r "$(dirname "$BIN")/resources" "$STAGED/"
    chmod -R a+rX "$STAGED"
    BIN="$STAGED/$(basename "$BIN")"
  fi
  CONFIG="$E2E_WORK/config"
  FILE="$CONFIG/$NAME"
  TEMPORARY="$CONFIG/.hisomori-temporary-items"
  for ROW in writable config-is-a-file config-not-writable file-immutable codes-cannot-be-set; do
    rm -rf "$CONFIG" "$E2E_WORK/not-a-folder"
    mkdir -p "$CONFIG"
    export XDG_CONFIG_HOME="$CONFIG"
    status=1
    content=""
    kept=()
    case "$ROW" in
    writable)
      chown "$owner" "$CONFIG"
      status=0
      expected=""
      content=0061
      ;;
    config-is-a-file)
      export XDG_CONFIG_HOME="$E2E_WORK/not-a-folder"
      : >"$XDG_CONFIG_HOME"
      expected="hisomori: the settings were not saved: cannot make the folder $XDG_CONFIG_HOME: Not a directory"
      ;;
    config-not-writable)
      chmod 0555 "$CONFIG"
      expected="hisomori: the settings were not saved: cannot create $FILE: Permission denied"
      ;;
    file-immutable)
      chown "$owner" "$CONFIG"
      printf 007 >"$FILE"
      chown "$owner" "$FILE"
      store_codes "$FILE"
      if ! chattr +i "$FILE" 2>/dev/null; then
        echo "e2e settings: row $ROW skipped: this file system cannot make a file immutable"
        continue
      fi
      IMMUTABLE="$FILE"
      expected="hisomori: the settings were not saved: cannot put the new content in the place of $FILE (from $TEMPORARY/${NAME}000001): Operation not permitted"
      content=007
      ;;
    codes-cannot-be-set)
      # A small tmpfs whose space for extended attributes is used up: the shadow is made, its codes are not.
      if [ "$(id -u)" != 0 ] ||
        ! mount -t tmpfs -o "size=1m,nr_inodes=64,mode=0755,uid=$(id -u "$owner")" tmpfs "$CONFIG"; then
        echo "e2e settings: row $ROW skipped: mounting a small file system needs root"
        continue
      fi
      MOUNTED="$CONFIG"
      printf 007 >"$FILE"
      store_codes "$FILE"
      mkdir -m 0700 "$TEMPORARY"
      chown "$owner" "$FILE" "$TEMPORARY"
      python3 -c 'import errno, os, sys
folder = sys.argv[1]
open(folder + "/pad", "w").close()
open(folder + "/fill", "w").close()
n, size = 0, 65536
while size > 0:
    try:
        os.setxattr(folder + "/fill", "user.fill%d" % n, b"x" * size)
        n += 1
    except OSError as e:
        if e.errno not in (errno.ENOSPC, errno.E2BIG):
            raise
        size //= 2
os.remove(folder + "/pad")  # room for the shadow file itself, none for its codes' "$CONFIG"
      kept=(fill)
      expected="hisomori: the settings were not saved: cannot set the file creator of $TEMPORARY/${NAME}000001: No space left on device"
      content=007
      ;;
    esac
    play_and_quit
    [ "$E2E_END" = "$status" ] || fail "$ROW: exit status $E2E_END, expected $status"
    ! grep -q "Unhandled" "$E2E_WORK/app.log" || fail "$ROW: an unhandled-exception report reached the user"
    saves=$(grep -c "the settings were" "$E2E_WORK/app.log" || true)
    if [ -z "$expected" ]; then
      [ "$saves" = 0 ] || fail "$ROW: a save was reported"
    else
      [ "$saves" = 1 ] || fail "$ROW: $saves lines about the save, expected one"
      [ "$(lines_starting "$expected")" = 1 ] || fail "$ROW: the line is not: $expected"
    fi
    if [ -n "$content" ]; then
      [ "$(cat "$FILE")" = "$content" ] || fail "$ROW: the file holds '$(cat "$FILE")', expected '$content'"
    fi
    # The failed save left nothing behind: no shadow in either place.
    keep=()
    for k in "${kept[@]}"; do keep+=(! -name "$k"); done
    leftovers=$(find "$CONFIG" -mindepth 1 ! -name "$NAME" ! -name .hisomori-temporary-items "${keep[@]}" | wc -l)
    [ "$leftovers" = 0 ] || fail "$ROW: left behind: $(find "$CONFIG" -mindepth 1)"
    if [ -n "$content" ]; then
      # Still the store's own file: the next start takes it, not a new file under another name.
      creator=$(python3 -c 'import os, sys; print(os.getxattr(sys.argv[1], "user.hisomori.creator").decode())' \
        "$FILE" 2>&1) || true
      [ "$creator" = HsoK ] || fail "$ROW: the file lost its creator code: $creator"
    fi
    if [ -n "$IMMUTABLE" ]; then
      chattr -i "$IMMUTABLE"
      IMMUTABLE=""
    fi
    if [ -n "$MOUNTED" ]; then
      umount "$MOUNTED"
      MOUNTED=""
    fi
    echo "e2e settings: $ROW: status $E2E_END${expected:+, \"$expected\"}: ok"
  done
  ;;

huge-file)
  # 512 MiB that begin with the settings' tag and carry the store's codes, mostly a hole.
  FILE="$XDG_CONFIG_HOME/$NAME"
  printf 0071 >"$FILE"
  truncate -s 512M "$FILE"
  store_codes "$FILE"
  # The window's time with a settings file of four bytes, for comparison on a loaded machine.
  shown_after() { # -> milliseconds from the start to the window; leaves the game running
    : >"$E2E_WORK/app.log"
    local started
    started=$(date +%s%N)
    env --default-signal=TERM,INT,HUP "$BIN" >>"$E2E_WORK/app.log" 2>&1 &
    E2E_APP=$!
    e2e_wait_window >/dev/null || fail "the window titled ひそもり did not appear"
    SHOWN_MS=$((($(date +%s%N) - started) / 1000000))
  }
  mv "$FILE" "$FILE.huge"
  printf 0071 >"$FILE"
  store_codes "$FILE"
  shown_after
  usual_ms=$SHOWN_MS
  kill -TERM "$E2E_APP"
  e2e_wait_end 10
  mv "$FILE.huge" "$FILE"
  shown_after
  shown_ms=$SHOWN_MS
  peak_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$E2E_APP/status")
  # Within 2 s, or, where the machine is so loaded that even the usual start takes longer, within half a
  # second of that.
  [ "$shown_ms" -le 2000 ] || [ "$shown_ms" -le $((usual_ms + 500)) ] ||
    fail "the window took $shown_ms ms to show (with a small file $usual_ms ms)"
  [ "$peak_kb" -le 400000 ] || fail "the game took $peak_kb kB of memory before its window showed"
  expected="hisomori: the settings could not be read, so the defaults are used: cannot read $FILE: it holds more than 65536 bytes, far more than settings ever take"
  [ "$(grep -c "settings" "$E2E_WORK/app.log" || true)" = 1 ] || fail "not one line about the settings"
  [ "$(lines_starting "$expected")" = 1 ] || fail "the line is not: $expected"
  kill -TERM "$E2E_APP"
  e2e_wait_end 10
  [ "$E2E_END" = 0 ] || fail "exit status $E2E_END, expected 0"
  fault=$(e2e_prefs_fault 0061 "$INSPECT")
  [ -z "$fault" ] || fail "the next save did not replace it: $fault"
  echo "e2e settings: 512 MiB file: window in $shown_ms ms (small file $usual_ms ms), $peak_kb kB at most," \
    "reported once, replaced: ok"
  ;;

*)
  fail "unknown case"
  ;;
esac
