# Sourced by the scripts: need PROGRAM PACKAGE stops the script with one line when PROGRAM
# is missing, instead of the chain of failures that would follow from it.
need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "missing program: $1 (Debian package $2; tools/setup.sh installs it)" >&2
  exit 127
}
