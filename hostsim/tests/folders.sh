# Sourced by the tests that run the check program in folders laid out as on
# a machine; $scratch is where the folders go.

# folder NAME FILE...: a fresh folder holding copies of the files.
folder() {
  local dir=$scratch/$1
  shift
  rm -rf "$dir" && mkdir -p "$dir" && cp "$@" "$dir/"
  echo "$dir"
}
