#!/bin/sh
# Stands in for the local sendmail program: records its arguments (one a line) and the mail it reads, in the
# folder it lives in, and fails when a file "fail" lies there.
here=$(dirname "$0")
n=$(ls "$here" | grep -c '\.args$')
n=$((n + 1))
for argument in "$@"; do printf '%s\n' "$argument"; done > "$here/$n.args.tmp"
cat > "$here/$n.mail"
mv "$here/$n.args.tmp" "$here/$n.args"
[ -e "$here/fail" ] && exit 75
exit 0
