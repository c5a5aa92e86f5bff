# CI's time budget, sourced by .ci/run. A run that passes CI's limit does not
# land, whatever it holds, so before each step that may be left out the run
# estimates how long the step will take here and skips it, with one line
# saying why, when it could not finish inside the limit less a margin. Steps
# marked "never" always run (the optimised and the ASan+UBSan tests).
#
# The estimate: each step carries its reference time, the seconds it took
# cold (empty compiler cache) on a 2-core machine. The steps already timed
# give this run's pace, the seconds taken per reference second; a step is
# estimated at its reference time times that pace. The pace is never taken
# below the reference scaled by this machine's cores (2 / cores): a warm
# cache makes the first steps fast, and a later tree may still find nothing
# cached. Before any step is timed, the pace is that floor.

# The clock, in whole seconds.
budget_now() {
  date +%s
}

# Seconds of CPU this shell's finished children used (user + system).
budget_cpu() {
  local fields
  read -ra fields < "/proc/$$/stat"
  # Fields 16 and 17 (cutime, cstime) counted after the parenthesised name,
  # which may itself hold spaces: count from the end of the name.
  local rest="${fields[*]}"
  rest="${rest##*) }"
  read -ra fields <<<"$rest"
  echo $(( (fields[13] + fields[14]) / $(getconf CLK_TCK) ))
}

# budget_init LIMIT MARGIN CORES: seconds CI allows, seconds kept in hand,
# cores this run may use.
budget_init() {
  BUDGET_LIMIT="$1"
  BUDGET_MARGIN="$2"
  BUDGET_CORES="$3"
  BUDGET_START="$(budget_now)"
  BUDGET_TAKEN=0      # seconds the timed steps took
  BUDGET_REFERENCE=0  # their reference seconds
  BUDGET_SKIPPED=()
}

# budget_estimate REFERENCE: seconds the step should take here.
budget_estimate() {
  awk -v reference="$1" -v taken="$BUDGET_TAKEN" -v done="$BUDGET_REFERENCE" -v cores="$BUDGET_CORES" 'BEGIN {
    floor = 2 / cores
    pace = done > 0 ? taken / done : floor
    if (pace < floor) pace = floor
    printf "%d\n", reference * pace + 0.5
  }'
}

# budget_step NAME never|may REFERENCE COMMAND...: runs the step unless it
# may be skipped and cannot finish in time; returns the command's status.
budget_step() {
  local name="$1" policy="$2" reference="$3"
  shift 3
  local now left estimate
  now="$(budget_now)"
  left=$(( BUDGET_LIMIT - BUDGET_MARGIN - (now - BUDGET_START) ))
  estimate="$(budget_estimate "$reference")"
  if [ "$policy" = may ] && [ "$estimate" -gt "$left" ]; then
    echo "== CI budget: skipping $name: estimated ${estimate} s, ${left} s left before the ${BUDGET_LIMIT} s limit less a ${BUDGET_MARGIN} s margin" >&2
    BUDGET_SKIPPED+=("$name")
    return 0
  fi
  local cpu status=0
  cpu="$(budget_cpu)"
  "$@" || status=$?
  local took=$(( $(budget_now) - now ))
  echo "== CI step $name: ${took} s (estimated ${estimate} s), $(( $(budget_cpu) - cpu )) s of CPU" >&2
  BUDGET_TAKEN=$(( BUDGET_TAKEN + took ))
  BUDGET_REFERENCE=$(( BUDGET_REFERENCE + reference ))
  return "$status"
}

# The closing line: the whole run's time and what it left out.
budget_summary() {
  local skipped=""
  [ ${#BUDGET_SKIPPED[@]} -gt 0 ] && skipped=", skipped: ${BUDGET_SKIPPED[*]}"
  echo "== CI in $(( $(budget_now) - BUDGET_START )) s${skipped}" >&2
}
