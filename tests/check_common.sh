# Sourced by the check scripts: fail() counts a failed check and lets the script go on, so that
# one run names every failure.
failures=0
fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

# A throw-away working folder, removed on exit, for scripts that need no clean-up of their own.
make_work_folder() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}
