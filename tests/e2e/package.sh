#!/usr/bin/env bash
# `cpack -G DEB` makes a Debian package whose control file names the Debian packages the program
# needs at run time, and which holds the installed files. Unpacked as a system-wide install, the
# program started by an ordinary user keeps its database in that user's data folder.
source "$(dirname "$0")/common.sh"
BUILD=${2:?build folder}
cpack -G DEB -B "$WORK/pkg" --config "$BUILD/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; fail "cpack failed"; }
deb=$(ls "$WORK"/pkg/tesourim_*.deb)
[ -f "$deb" ] || fail "no package made"

[ "$(dpkg-deb -f "$deb" Package)" = tesourim ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for pkg in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6sql6-ibase libfbclient2 \
           firebird3.0-server-core libqt6svg6 qt6-translations-l10n libc6; do
  echo "$depends" | tr ',' '\n' | grep -qE "^ *$pkg( |$)" || fail "Depends lacks $pkg"
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/tesourim ./usr/share/applications/tesourim.desktop \
         ./usr/share/icons/hicolor/48x48/apps/tesourim.png ./usr/share/man/man1/tesourim.1.gz \
         ./usr/share/doc/tesourim/ajuda/index.html; do
  echo "$contents" | grep -q " $f\$" || fail "the package lacks $f"
done

# A system-wide install, as apt would unpack it, started by an ordinary user.
if [ "$(id -u)" != 0 ]; then
  echo "package: ok (the start as another user runs as root only)"; exit 0
fi
dpkg-deb -x "$deb" "$WORK/root"
chmod 755 "$WORK" "$WORK/root"
mkdir -p "$WORK/home"
chown nobody:nogroup "$WORK/home"
# The display lets in every local user from its start (no access control), so the program run as
# another user connects without a later grant that could come too late or fail unseen.
start_display -ac
setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$WORK/home" \
  XDG_DATA_HOME= "$WORK/root/usr/bin/tesourim" &
pid=$!
PIDS+=($pid)
wait_window '^Tesourim Premium 1\.5$' "$pid" >/dev/null || fail "no main window for user nobody"
data=$WORK/home/.local/share/tesourim
for _ in $(seq 1 50); do [ -s "$data/DIVIDAS.GDB" ] && break; sleep 0.1; done
[ -s "$data/DIVIDAS.GDB" ] || fail "no database in the user's data folder"
[ "$(stat -c %U "$data/DIVIDAS.GDB")" = nobody ] || fail "database not owned by the user"
[ -z "$(ls "$WORK/root/usr/bin" | grep -v '^tesourim$')" ] || fail "files left beside the program"
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program ignored SIGTERM"
echo "package: ok"
