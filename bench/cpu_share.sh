# Sourced by the processor benchmarks: the share of one processor the process $pid uses.

# ticks: utime + stime of $pid so far, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }

# share SECONDS: percent of one processor $pid used over that time.
share() {
  local before after
  before=$(ticks)
  sleep "$1"
  after=$(ticks)
  echo $(((after - before) * 100 / ($(getconf CLK_TCK) * $1)))
}
