# Sourced by the Windows comparison scripts. write_emulator FILE WORD...: FILE becomes a script that
# runs its arguments under the emulator's command, each WORD kept as it was given (ctest hands the
# emulator over as separate words, which may hold blanks or quotes).
write_emulator() {
    file=$1
    shift
    printf '#!/bin/sh\nexec' >"$file"
    for word in "$@"; do
        printf " '%s'" "$(printf '%s' "$word" | sed "s/'/'\\\\''/g")" >>"$file"
    done
    printf ' "$@"\n' >>"$file"
}
