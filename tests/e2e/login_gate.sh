#!/usr/bin/env bash
# The password gate: on a database whose profile has the gate on, the program opens with
# "Controle de Acesso Tesourim" and keeps its main window hidden; a wrong password is told and the
# login stays; the right one shows the main window.
# Arguments: the tesourim executable and the gerar_dados tool that creates its database.
source "$(dirname "$0")/common.sh"
GERAR=${2:?path of gerar_dados}
command -v isql-fb >/dev/null || fail "isql-fb (firebird3.0-utils) is needed"

USER_NAME=Ana
PASSWORD=tes123

# scramble TEXT: the stored form of a password, as the program scrambles it (every byte c
# becomes (0x1F - 1 - c) modulo 256), written out as UTF-8.
scramble() {
  local text=$1 i c out=""
  for ((i = 0; i < ${#text}; i++)); do
    printf -v c '%d' "'${text:i:1}"
    out+=$(printf "\\$(printf '%03o' $(((0x1F - 1 - c) & 0xFF)))")
  done
  printf '%s' "$out" | iconv -f LATIN1 -t UTF-8
}

mkdir -p "$WORK/prog" "$WORK/fblock"
cp "$EXE" "$WORK/prog/tesourim"
"$GERAR" "$WORK/prog/DIVIDAS.GDB" 20 >/dev/null
FIREBIRD_LOCK=$WORK/fblock isql-fb -q -ch UTF8 -user SYSDBA "$WORK/prog/DIVIDAS.GDB" <<SQL ||
delete from USUARIO;
insert into USUARIO (CODIGO, NOME, SENHA, ATIVAR_CONTROLE_USUARIO)
  values (1, '$USER_NAME', '$(scramble "$PASSWORD")', 1);
commit;
SQL
  fail "the profile could not be written"

start_display
"$WORK/prog/tesourim" >"$WORK/program.log" 2>&1 &
main=$!
PIDS+=($main)

login=$(wait_window '^Controle de Acesso Tesourim$' "$main")
sleep 0.5
main_window_shown() {
  xdotool search --all --onlyvisible --pid "$main" --name '^Tesourim Premium 1\.5$' >/dev/null 2>&1
}
main_window_shown && fail "the main window is shown before the login"

# log_in NAME PASSWORD: types both into the login as a user would: the name box has the focus,
# Enter moves on to the password and from there to "OK", which Enter presses.
log_in() {
  xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
  sleep 0.3
  xdotool type --delay 40 "$1"
  xdotool key Return
  xdotool type --delay 40 "$2"
  xdotool key Return
  sleep 0.2
  xdotool key Return
}

# message_box: the message box the program shows now over the login ("Senha Incorreta!": its
# text cannot be read from outside; the name is right, so it is the password's message).
message_box() {
  wait_window '^Tesourim$' "$main"
}

log_in "$USER_NAME" "errada"
box=$(message_box) || fail "no message after a wrong password"
xdotool windowfocus --sync "$box" 2>/dev/null || true
sleep 0.3
xdotool key Return
for _ in $(seq 1 50); do
  xdotool search --all --onlyvisible --pid "$main" --name '^Tesourim$' >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 0.5
xdotool search --all --onlyvisible --pid "$main" --name '^Controle de Acesso Tesourim$' \
  >/dev/null 2>&1 || fail "the login closed after a wrong password"
main_window_shown && fail "a wrong password showed the main window"
kill -0 "$main" 2>/dev/null || fail "the program ended after a wrong password"

# The boxes keep what was typed and the name box has the focus again: clear both first, as a
# user selecting the text would.
xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
xdotool key ctrl+a BackSpace Tab ctrl+a BackSpace shift+Tab
xdotool type --delay 40 "$USER_NAME"
xdotool key Return
xdotool type --delay 40 "$PASSWORD"
# "OK" is the left one of the two buttons at the bottom right.
eval "$(xdotool getwindowgeometry --shell "$login")"
xdotool mousemove --window "$login" $((WIDTH - 138)) $((HEIGHT - 23)) click 1
wait_window '^Tesourim Premium 1\.5$' "$main" >/dev/null || fail "the right password did not show the main window"
xdotool search --all --onlyvisible --pid "$main" --name '^Controle de Acesso Tesourim$' \
  >/dev/null 2>&1 && fail "the login stayed after the right password"
kill -0 "$main" 2>/dev/null || fail "the program ended"
echo "login_gate: ok"
